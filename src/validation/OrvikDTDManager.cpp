/*
 * Ties the DTD parser's entity handling to the program: external entities are read through
 * MainDTD, and arrays kept parallel to ExternalDTDEntities and DocEntities record each entity's
 * modification date and source file. EntityNeedsUpdate compares those records with the file now
 * found for the entity to decide whether it must be read again. Parse progress goes to the current
 * validation host, whose window appears on the first message of a parse and is closed at its end
 * only if it appeared. Clearing an entity list clears its parallel arrays too.
 */
#include "validation/OrvikDTDManager.h"

#include <algorithm>

#include "platform/runtime/RuntimeException.h"
#include "text/FileResourceLocator.h"
#include "text/FolderStuff.h"
#include "validation/MainDTD.h"
#include "validation/TextOf.h"
#include "validation/ValidationHost.h"
#include "xml/DTDEntity.h"
#include "xml/XMLEntities.h"
#include "xml/XML_Commands.h"

// Resizes the list to the given upper bound, with anything below -1 taken as -1 (an empty list):
// Fit(list, -3) leaves it empty.
template <class T>
void OrvikDTDManager::Fit(Array<T>& list, Integer ubound) {
  list.Redim(ubound < -1 ? -1 : ubound);
}

void OrvikDTDManager::Substructor() {
  FastMode = CurrentValidationHost().FastDTDParse();
  OrvikSubstructor();
}

// True means failure, false success; a runtime exception is reported and also counts as failure.
Boolean OrvikDTDManager::LoadEntity(const Ref<DTDEntity>& entity) {
  try {
    return LoadEntityMainSub(entity);
  } catch (const RuntimeException& failure) {
    XML_Commands::XMLMsgException(failure, "OrvikDTDManager.LoadExternalEntity");
    // An entity that could not be loaded is a failure: the parse must not go on as if
    // its text were there.
    return true;
  }
}

// Resources are never asked for; a failed read of an external entity returns true before anything
// is recorded.
Boolean OrvikDTDManager::LoadEntityMainSub(const Ref<DTDEntity>& entity) {
  Ref<FolderItem> file;
  if (entity->IsExternal) {
    Tessel data;
    if (!MainDTD::GetDTDData(entity->ExternalRef, entity->ExternalUrl, data, file, false, false,
                             DontAskForResources, nullptr, entity->DeclaredIn))
      return true;
    entity->LoadRef(data);
    entity->LoadedFrom = file ? file->NativePath() : String();
  }

  // A parameter entity's file date is stored only when a file was found, so an internal parameter
  // entity keeps no date.
  if (entity->IsParameter) {
    const Integer idx = GetEntityNum(ExternalDTDEntities, entity);
    const Integer ub = ExternalDTDEntities.Ubound();
    if (idx >= 0 && idx <= ub && file) {
      Fit(entityDTDModificationTime, ub);
      entityDTDModificationTime[idx] = FolderStuff::GetModificationDate(file);
    }
  } else {
    const Integer idx = GetEntityNum(DocEntities, entity);
    const Integer ub = DocEntities.Ubound();
    if (idx >= 0 && idx <= ub) {
      Fit(entityDocModificationTime, ub);
      Fit(entityDocF, ub);
      // A date of 0 means not yet added to a mapper: EntityNeedsUpdate reports an internal entity
      // with 0 as needing an update, and LoadMapperWithEnt later stores 1 or the file's real date.
      entityDocModificationTime[idx] = 0;
      entityDocF[idx] = file;
    }
  }
  return false;
}

// Unknown entities always need an update; an external one whose file cannot be found sets notFound
// and returns false, so the caller decides.
Boolean OrvikDTDManager::EntityNeedsUpdate(const Ref<DTDEntity>& entity, Boolean& notFound) {
  notFound = false;
  const Integer idx = GetEntityNum(entity->IsParameter ? ExternalDTDEntities : DocEntities, entity);
  if (idx < 0) return true;
  if (!entity->IsExternal)
    return idx > entityDocModificationTime.Ubound() || entityDocModificationTime[idx] == 0;

  Ref<FolderItem> file = MainDTD::GetDTDFile(entity->ExternalRef, entity->ExternalUrl, false,
                                             DontAskForResources, entity->DeclaredIn);
  if (!file) {
    notFound = true;
    return false;
  }
  // Another file now answers to the identifier (a document elsewhere, say): read it.
  if (entity->LoadedFrom != file->NativePath()) return true;
  const Array<Double>& times = entity->IsParameter ? entityDTDModificationTime : entityDocModificationTime;
  // An entity loaded without a recorded date (its list was never fitted) counts as changed.
  if (idx > times.Ubound()) return true;
  return !file->Exists() || times[idx] != FolderStuff::GetModificationDate(file);
}

// The file recorded for the document entity at index; it is null for an internal entity.
Ref<RefObject> OrvikDTDManager::GetResourceLocator(Integer index) { return entityDocF[index]; }

// Fitting to max(idx, Ubound) grows a list to cover idx without shrinking it: idx 5 with Ubound 2
// gives Redim(5), idx 1 with Ubound 4 keeps 4.
XMLParseExceptionRef OrvikDTDManager::LoadMapperWithEnt(const Ref<DTDEntity>& entity,
                                                        const Ref<XMLEntities>& mapper) {
  const Integer idx = GetEntityNum(DocEntities, entity);
  const Boolean keepWhite = !CurrentValidationHost().ViewIgnoreWhiteSpace();
  if (idx >= 0 && !entity->IsExternal) {
    Fit(entityDocModificationTime, std::max(idx, entityDocModificationTime.Ubound()));
    // 1 marks an internal entity as added, so EntityNeedsUpdate then reports it as current.
    entityDocModificationTime[idx] = 1;
    return entity->AddToXMLDocMapper(mapper, keepWhite);
  }
  // LoadEntity returns false on success; only then is the file date recorded and a parse error
  // pointed at the external file.
  if (idx >= 0 && entity->IsExternal && !LoadEntity(entity)) {
    Fit(entityDocModificationTime, std::max(idx, entityDocModificationTime.Ubound()));
    Fit(entityDocF, std::max(idx, entityDocF.Ubound()));
    Ref<FolderItem> file = entityDocF[idx];
    entityDocModificationTime[idx] = FolderStuff::GetModificationDate(file);
    XMLParseExceptionRef error = entity->AddToXMLDocMapper(mapper, keepWhite);
    if (error) {
      error->ResourceLocator = New<FileResourceLocator>(file);
      error->Reason = error->Reason + Tessel("\r\rThe error was in an external XML file.");
    }
    return error;
  }
  // Reached when the entity is not in DocEntities or an external load failed.
  return New<XMLParseException>("Can't load the entity '" + TextOf(entity->Name) + "'");
}

Boolean OrvikDTDManager::EntityXMLKeepsWhiteSpace() {
  return !CurrentValidationHost().ViewIgnoreWhiteSpace();
}

// Only the first message of a parse shows the window and sets its title; FileName is cleared after
// use, so a later parse without a new name keeps the window's existing title.
void OrvikDTDManager::MsgParseProgress(const Tessel& message) {
  ValidationHost& host = CurrentValidationHost();
  if (!GotMsg) {
    host.ProgressShow();
    if (!FileName.empty()) {
      host.ProgressTitle("Parsing DTD '" + FileName + "'");
      FileName.clear();
    }
  }
  GotMsg = true;
  host.ProgressMsg(TextOf(message));
}

void OrvikDTDManager::BeginDTDParse() { GotMsg = false; }

// The window is closed only when this parse showed it, leaving one it never touched alone.
void OrvikDTDManager::EndDTDParse() {
  if (GotMsg) CurrentValidationHost().ProgressClose();
}

void OrvikDTDManager::DocEntitiesCleared() {
  entityDocModificationTime.Clear();
  entityDocF.Clear();
}

void OrvikDTDManager::ExternalDTDEntitiesCleared() { entityDTDModificationTime.Clear(); }
