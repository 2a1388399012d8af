/*
 * Reads external entities through DtdResolver and keeps, in lists parallel to the engine's
 * DocEntities and ExternalDTDEntities, the file each came from and its modification date.
 * EntityNeedsUpdate compares those records with the file found now, and LoadMapperWithEnt loads
 * general entities and maps them. The parse hooks share GotMsg, so the progress window opens on
 * the first message and closes only if it opened.
 */
#include "validation/AppDtdManager.h"

#include <algorithm>

#include "platform/runtime/RuntimeException.h"
#include "text/DeclaredEncoding.h"
#include "text/FileResourceLocator.h"
#include "text/Files.h"
#include "validation/DtdResolver.h"
#include "validation/TextOf.h"
#include "validation/ValidationHost.h"
#include "validation/ValidationJob.h"
#include "xml/DTDEntity.h"
#include "xml/XMLEntities.h"
#include "xml/XmlText.h"

template <class T>
void AppDtdManager::Fit(Array<T>& list, Integer ubound) {
  // A ubound below -1 still gives the empty list: -3 becomes -1, while 4 gives five entries.
  list.Redim(ubound < -1 ? -1 : ubound);
}

void AppDtdManager::Substructor() {
  FastMode = CurrentValidationHost().FastDTDParse();
  OrvikSubstructor();
}

Boolean AppDtdManager::LoadEntity(const Ref<DTDEntity>& entity) {
  try {
    return LoadEntityMainSub(entity);
  } catch (const RuntimeException& failure) {
    XmlText::XMLMsgException(failure, "OrvikDTDManager.LoadExternalEntity");
    // An entity that could not be loaded is a failure: the parse must not go on as if
    // its text were there.
    return true;
  }
}

Boolean AppDtdManager::LoadEntityMainSub(const Ref<DTDEntity>& entity) {
  Ref<FileRef> file;
  // Cleared on every load so that an earlier entity's failure is never taken for this one's.
  EntityReadFailure = nullptr;
  if (entity->IsExternal) {
    Tessel data;
    VerdictRef unreadable;
    if (!DtdResolver::GetDTDData(entity->ExternalRef, entity->ExternalUrl, data, file, false, false,
                                 DontAskForResources, nullptr, entity->DeclaredInPath(), &unreadable)) {
      // A general entity's bytes that break their encoding make a break of well-formedness
      // placed in its file; any other failure to read a file that is there is named as data says.
      if (unreadable) {
        EntityReadFailure = unreadable;
        if (entity->IsParameter || !unreadable->NotWellFormed) EntityReadFailure = New<Verdict>(TextOf(data));
      }
      // With no unreadable verdict, EntityReadFailure stays nil, and LoadMapperWithEnt then
      // answers its plain "Can't load the entity" verdict.
      return true;
    }
    // A general entity's text declaration is no part of its text; a parameter entity's is
    // read, and checked, by the DTD parser.
    entity->LoadRef(entity->IsParameter ? data : DeclaredEncoding::WithoutTextDeclaration(data));
    entity->LoadedFrom = file ? file->NativePath() : String();
  }

  if (entity->IsParameter) {
    const Integer idx = GetEntityNum(ExternalDTDEntities, entity);
    const Integer ub = ExternalDTDEntities.Ubound();
    // The index bounds guard against an entity the engine's list does not hold; a parameter entity
    // without a file gets no date.
    if (idx >= 0 && idx <= ub && file) {
      Fit(entityDTDModificationTime, ub);
      entityDTDModificationTime[idx] = Files::GetModificationDate(file);
    }
  } else {
    const Integer idx = GetEntityNum(DocEntities, entity);
    const Integer ub = DocEntities.Ubound();
    if (idx >= 0 && idx <= ub) {
      Fit(entityDocModificationTime, ub);
      Fit(entityDocF, ub);
      // 0 marks the entity as loaded but not mapped; LoadMapperWithEnt overwrites it with 1 or the
      // file's date.
      entityDocModificationTime[idx] = 0;
      entityDocF[idx] = file;
    }
  }
  return false;
}

Boolean AppDtdManager::EntityNeedsUpdate(const Ref<DTDEntity>& entity, Boolean& notFound) {
  notFound = false;
  const Integer idx = GetEntityNum(entity->IsParameter ? ExternalDTDEntities : DocEntities, entity);
  // An entity missing from its list has never been recorded and must be loaded.
  if (idx < 0) return true;
  if (!entity->IsExternal)
    return idx > entityDocModificationTime.Ubound() || entityDocModificationTime[idx] == 0;

  Ref<FileRef> file = DtdResolver::GetDTDFile(entity->ExternalRef, entity->ExternalUrl, false,
                                              DontAskForResources, entity->DeclaredInPath());
  if (!file) {
    notFound = true;
    return false;
  }
  // Another file now answers to the identifier (a document elsewhere, say): read it.
  if (entity->LoadedFrom != file->NativePath()) return true;
  const Array<Double>& times = entity->IsParameter ? entityDTDModificationTime : entityDocModificationTime;
  // An entity loaded without a recorded date (its list was never fitted) counts as changed.
  if (idx > times.Ubound()) return true;
  return !file->Exists() || times[idx] != Files::GetModificationDate(file);
}

// index must lie within entityDocF, as LoadEntityMainSub and LoadMapperWithEnt fit it; no bound is
// checked here.
Ref<RefObject> AppDtdManager::GetResourceLocator(Integer index) { return entityDocF[index]; }

VerdictRef AppDtdManager::LoadMapperWithEnt(const Ref<DTDEntity>& entity,
                                                        const Ref<XMLEntities>& mapper) {
  const Integer idx = GetEntityNum(DocEntities, entity);
  const Boolean keepWhite = !CurrentValidationHost().ViewIgnoreWhiteSpace();
  if (idx >= 0 && !entity->IsExternal) {
    // std::max grows the list to reach idx and never shrinks it: Ubound 2 and idx 5 give six
    // entries.
    Fit(entityDocModificationTime, std::max(idx, entityDocModificationTime.Ubound()));
    entityDocModificationTime[idx] = 1;
    return entity->AddToXMLDocMapper(mapper, keepWhite);
  }
  // Only an external entity with a known index is loaded here; true from LoadEntity means it
  // failed.
  const Boolean failed = idx >= 0 && entity->IsExternal && LoadEntity(entity);
  if (failed && EntityReadFailure) return EntityLoadError(entity);
  if (idx >= 0 && entity->IsExternal && !failed) {
    Fit(entityDocModificationTime, std::max(idx, entityDocModificationTime.Ubound()));
    Fit(entityDocF, std::max(idx, entityDocF.Ubound()));
    Ref<FileRef> file = entityDocF[idx];
    entityDocModificationTime[idx] = Files::GetModificationDate(file);
    VerdictRef error = entity->AddToXMLDocMapper(mapper, keepWhite);
    if (error) {
      error->ResourceLocator = New<FileResourceLocator>(file);
      error->Reason = error->Reason + Tessel("\r\rThe error was in an external XML file.");
    }
    return error;
  }
  // Reached when the entity is not in DocEntities, or when an external load failed without a read
  // verdict.
  return New<Verdict>("Can't load the entity '" + TextOf(entity->Name) + "'");
}

Boolean AppDtdManager::EntityXMLKeepsWhiteSpace() {
  return !CurrentValidationHost().ViewIgnoreWhiteSpace();
}

void AppDtdManager::MsgParseProgress(const Tessel& message) {
  ValidationHost& host = CurrentValidationHost();
  // Only the first message of a parse opens and titles the window; FileName is emptied so that a
  // later parse without a new name keeps no stale title.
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

void AppDtdManager::BeginDTDParse() {
  GotMsg = false;
  if (ValidationJobs::AtDTDParse && ValidationJobs::Current()) ValidationJobs::AtDTDParse(ValidationJobs::Token());
}

void AppDtdManager::EndDTDParse() {
  if (GotMsg) CurrentValidationHost().ProgressClose();
}

void AppDtdManager::DocEntitiesCleared() {
  entityDocModificationTime.Clear();
  entityDocF.Clear();
}

void AppDtdManager::ExternalDTDEntitiesCleared() { entityDTDModificationTime.Clear(); }
