// Start and stop of the service root: creating and deleting the models.
#include "Tolvane.h"

#include "COrvImageFaceInfo.h"
#include "models/ModelCollectionLink.h"
#include "OrvPeople.h"
#include "OrvPeopleGroups.h"
#include "OrvPeoples.h"
#include "OrvPhotoAddresses.h"
#include "OrvPhotoAlbums.h"
#include "OrvPhotoFiles.h"
#include "OrvPhotoOnlineAlbums.h"
#include "OrvPhotoOnlineFiles.h"
#include "OrvPhotoTags.h"
#include "OrvUPnPFiles.h"
#include "OrvUPnPServers.h"
#include "OrvVideoFiles.h"
#include "OrvVideoPlaylists.h"

#include <memory>

namespace {

// The folder scan's hand-over into the collections the root holds.
std::unique_ptr<ModelCollectionLink> g_collectionLink;

// Creates the model only when the pointer is null, so a repeated Initialize keeps the models
// already made; args are passed on by value.
template <typename Model, typename... Args>
void createIfMissing(Model*& model, Args... args) {
  if (!model) model = new Model(args...);
}

// Nulls the pointer after deleting, so a later Initialize builds the model afresh.
template <typename Model>
void deleteModel(Model*& model) {
  delete model;
  model = nullptr;
}

void relinkCollections(OrvPhotoFiles* photos, OrvPhotoOnlineFiles* onlinePhotos,
                       OrvVideoFiles* videos) {
  // The old link is uninstalled before it is freed, so the installed pointer never refers to a
  // deleted link; when all three collections are null, none is installed.
  LibraryCollectionLink::install(nullptr);
  g_collectionLink.reset();
  if (!photos && !onlinePhotos && !videos) return;
  g_collectionLink.reset(new ModelCollectionLink(photos, onlinePhotos, videos));
  LibraryCollectionLink::install(g_collectionLink.get());
}

}  // namespace

void Tolvane::Initialize(bool photo) {
  m_mode = photo;
  // Photo mode builds the photo models and video mode the video ones; models made by an earlier
  // call in the other mode stay and are linked too.
  if (photo) {
    createIfMissing(m_photoFiles);
    createIfMissing(m_photoOnlineFiles);
    createIfMissing(m_photoAlbums, m_photoFiles);
    createIfMissing(m_photoOnlineAlbums, m_photoOnlineFiles);
    createIfMissing(m_people);
    createIfMissing(m_peoples);
    createIfMissing(m_peopleGroups);
    createIfMissing(m_imageFaceInfo);
    createIfMissing(m_deletedPhotoFiles);
    createIfMissing(m_photoTags);
    createIfMissing(m_photoAddresses);
  } else {
    createIfMissing(m_videoFiles);
    createIfMissing(m_videoPlaylists, m_videoFiles);
  }
  createIfMissing(m_upnpServers);
  relinkCollections(m_photoFiles, m_photoOnlineFiles, m_videoFiles);
}

void Tolvane::UnInitialize() {
  // Unlinked before the collections the link refers to are deleted. Below, each model built from
  // another goes before it: albums before their files, play lists before the video files.
  relinkCollections(nullptr, nullptr, nullptr);
  deleteModel(m_imageFaceInfo);
  deleteModel(m_peopleGroups);
  deleteModel(m_peoples);
  deleteModel(m_people);
  deleteModel(m_photoOnlineAlbums);
  deleteModel(m_photoOnlineFiles);
  deleteModel(m_photoAlbums);
  deleteModel(m_photoFiles);
  deleteModel(m_upnpServers);
  deleteModel(m_upnpFiles);
  deleteModel(m_videoPlaylists);
  deleteModel(m_videoFiles);
  deleteModel(m_deletedPhotoFiles);
  deleteModel(m_photoTags);
  deleteModel(m_photoAddresses);
}

OrvUPnPFiles* Tolvane::getOrvUPnPFiles(MEDIA_ITEM_TYPE type) {
  // type matters only on the first call; later calls return the same object whatever type they
  // pass.
  if (!m_upnpFiles) m_upnpFiles = new OrvUPnPFiles(nullptr, type);
  return m_upnpFiles;
}
