/*
 * Holds the program's one Tolvane, reached through getTolvane, with its mode flag true and its
 * fifteen members null at start.
 */
#include "Tolvane.h"

namespace {

Tolvane theTolvane;

}  // namespace

// Each call returns the same address, so every caller shares one state.
Tolvane* getTolvane() { return &theTolvane; }

Tolvane::Tolvane()
  : m_mode(true),
    m_photoFiles(nullptr),
    m_deletedPhotoFiles(nullptr),
    m_photoOnlineFiles(nullptr),
    m_photoAlbums(nullptr),
    m_photoOnlineAlbums(nullptr),
    m_upnpServers(nullptr),
    m_upnpFiles(nullptr),
    m_people(nullptr),
    m_peoples(nullptr),
    m_peopleGroups(nullptr),
    m_imageFaceInfo(nullptr),
    m_videoFiles(nullptr),
    m_videoPlaylists(nullptr),
    m_photoTags(nullptr),
    m_photoAddresses(nullptr) {}

Tolvane::~Tolvane() = default;

Tolvane::Tolvane(const Tolvane& other) = default;

Tolvane& Tolvane::operator=(const Tolvane& other) = default;
