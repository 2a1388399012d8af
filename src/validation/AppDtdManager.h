// AppDtdManager: the application's DTD manager. It loads external entities through the
// application's DTD loading (the match table, the search folders and the questions of
// DtdResolver), records the modification dates of entity files so that a manager kept in the
// DTD cache can tell whether one changed, maps general entities into the document's
// entity map, answers the white-space setting and shows the progress of a long parse in
// the DTD progress window. One is made per validation.
#pragma once

#include "dtd/DTDManager.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class AppDtdManager : public DTDManager {
 public:
  AppDtdManager() = default;

  // A progress message was shown during the current parse (the progress window is open).
  Boolean GotMsg = false;
  // Per general entity (parallel to DocEntities): 0 loaded and not yet mapped, 1 an
  // internal entity that was mapped, else the modification date of the entity's file
  // when it was mapped.
  Array<Double> entityDocModificationTime;
  // Per external parameter entity (parallel to ExternalDTDEntities): its file's date at loading.
  Array<Double> entityDTDModificationTime;
  // Per general entity: the file it was loaded from; nil for an internal entity.
  Array<Ref<FileRef>> entityDocF;
  // The name of the external DTD about to be parsed; the first progress message shows it
  // in the window's title and empties it.
  String FileName;
  // No questions or file dialogs about missing entity files.
  Boolean DontAskForResources = false;

  // Loads one entity (an external one through DtdResolver::GetDTDData) and records it;
  // true means failure.
  virtual Boolean LoadEntity(const Ref<DTDEntity>& entity) override;
  // Whether entity must be loaded again; notFound when its file cannot be found.
  Boolean EntityNeedsUpdate(const Ref<DTDEntity>& entity, Boolean& notFound) override;

  // Answers entityDocF(index).
  Ref<RefObject> GetResourceLocator(Integer index) override;

 protected:
  // For subclasses: raised once at the end of construction.
  virtual void OrvikSubstructor() {}

  void MsgParseProgress(const Tessel& message) override;
  void Substructor() override;
  void BeginDTDParse() override;
  void EndDTDParse() override;
  void DocEntitiesCleared() override;
  void ExternalDTDEntitiesCleared() override;
  VerdictRef LoadMapperWithEnt(const Ref<DTDEntity>& entity,
                                         const Ref<XMLEntities>& mapper) override;
  Boolean EntityXMLKeepsWhiteSpace() override;

 private:
  Boolean LoadEntityMainSub(const Ref<DTDEntity>& entity);
  // Makes a list as long as the engine's (ubound + 1 entries), keeping what it holds.
  template <class T>
  static void Fit(Array<T>& list, Integer ubound);
};

using AppDtdManagerRef = Ref<AppDtdManager>;
