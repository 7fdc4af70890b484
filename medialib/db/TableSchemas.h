// Every table of the catalogue: its CREATE text, exactly as the files
// store it, and beside it the table's columns in table order, named once.
// Code that reads whole rows selects this list (selectRows) and reads each
// column through its enumerator, so a column added to or moved in a table
// changes this file alone. The db tests hold each list against the table
// that a fresh catalogue has.
#pragma once

#include <QString>
#include <QStringList>

namespace schema {

// A table's struct: kCreate, the enumerators Column (one per column, named
// as the column, in table order) and kColumns (their names, same order).
#define SCHEMA_COLUMN_ENUMERATOR(column) column
#define SCHEMA_COLUMN_NAME(column) #column
#define SCHEMA_TABLE(Table, COLUMNS, createText)                             \
  struct Table {                                                             \
    static constexpr const char* kCreate = createText;                       \
    enum Column { COLUMNS(SCHEMA_COLUMN_ENUMERATOR), kColumnCount };         \
    static constexpr const char* kColumns[] = {COLUMNS(SCHEMA_COLUMN_NAME)}; \
  };

// AddrList (ImageInfo.db): the addresses given to photos, with a use count.
#define SCHEMA_ADDR_LIST_COLUMNS(column) \
  column(id), column(addr), column(count), column(latitude), column(longitude), column(altitude)
SCHEMA_TABLE(
    AddrList, SCHEMA_ADDR_LIST_COLUMNS,
    "Create  TABLE [AddrList]([id] integer PRIMARY KEY AUTOINCREMENT NOT NULL,[addr] varchar(260) NOT NULL,[count] INTEGER NULL,[latitude] REAL NULL,[longitude] REAL NULL,[altitude] REAL NULL)")

// AlbumFileList (PhotoAlbumInfo.db): one row per member of a photo album.
#define SCHEMA_ALBUM_FILE_LIST_COLUMNS(column) \
  column(id), column(albumGUID), column(fullPath), column(fileID)
SCHEMA_TABLE(
    AlbumFileList, SCHEMA_ALBUM_FILE_LIST_COLUMNS,
    "CREATE TABLE [AlbumFileList] ([id] INTEGER PRIMARY KEY NOT NULL,[albumGUID] TEXT NULL,[fullPath] TEXT NULL,[fileID] TEXT NULL)")

// AlbumInfo (PhotoAlbumInfo.db): one row per photo album.
#define SCHEMA_ALBUM_INFO_COLUMNS(column)                                               \
  column(id), column(name), column(description), column(createTime), column(thumbnail), \
      column(albumGUID), column(modifyTime), column(fIsDeleted), column(albumRating),   \
      column(category), column(ssDuration), column(ssColor), column(ssTransition),      \
      column(ssFIsMusicOn), column(ssMusicCount), column(ssMusicFullPathList),          \
      column(ssFIsRepeated), column(ssFIsShuffled)
SCHEMA_TABLE(
    AlbumInfo, SCHEMA_ALBUM_INFO_COLUMNS,
    "CREATE TABLE [AlbumInfo] ([id] INTEGER PRIMARY KEY NOT NULL,[name] TEXT NULL,[description] TEXT NULL,[createTime] TEXT NULL,[thumbnail] BLOB NULL,[albumGUID] TEXT NULL,[modifyTime] TEXT NULL,[fIsDeleted] INTEGER NULL,[albumRating] INTEGER NULL,[category] TEXT NULL,[ssDuration] INTEGER NULL,[ssColor] INTEGER NULL,[ssTransition] INTEGER NULL,[ssFIsMusicOn] INTEGER NULL,[ssMusicCount] INTEGER NULL,[ssMusicFullPathList] TEXT NULL,[ssFIsRepeated] INTEGER NULL,[ssFIsShuffled] INTEGER NULL)")

// ImageFaceInfo (ImageFaceInfo.db): the faces found on photos.
#define SCHEMA_IMAGE_FACE_INFO_COLUMNS(column)                                                 \
  column(id), column(fullPath), column(fileID), column(peopleGUID), column(left), column(top), \
      column(right), column(bottom), column(nameType), column(name), column(excludingName),    \
      column(PlomaFaceFeature), column(FaceThumbnail)
SCHEMA_TABLE(
    ImageFaceInfo, SCHEMA_IMAGE_FACE_INFO_COLUMNS,
    "CREATE TABLE [ImageFaceInfo] ([id] INTEGER PRIMARY KEY NOT NULL,[fullPath] TEXT NULL,[fileID] INTEGER NULL,[peopleGUID] TEXT NULL,[left] INTEGER NULL,[top] INTEGER NULL,[right] INTEGER NULL,[bottom] INTEGER NULL,[nameType] INTEGER NULL,[name] TEXT NULL,[excludingName] TEXT NULL,[PlomaFaceFeature] BLOB NULL,[FaceThumbnail] BLOB NULL)")

// ImageInfo (ImageInfo.db): one row per photo of the local collection.
#define SCHEMA_IMAGE_INFO_COLUMNS(column)                                                          \
  column(id), column(name), column(fullPath), column(fileSize), column(mediaModifyDate),           \
      column(mediaRating), column(mediaTag), column(mediaComment), column(exifDate),               \
      column(orientation), column(latitude), column(longitude), column(altitude), column(address), \
      column(faceDetected), column(fIsDeleted), column(fIsEdited), column(originalPath),           \
      column(fIsPhotoRoll), column(fIsLocalLost)
SCHEMA_TABLE(
    ImageInfo, SCHEMA_IMAGE_INFO_COLUMNS,
    "CREATE TABLE [ImageInfo] ([id] INTEGER PRIMARY KEY NOT NULL,[name] TEXT NULL,[fullPath] TEXT NULL,[fileSize] BIGINT NULL,[mediaModifyDate] TIMESTAMP DEFAULT CURRENT_TIMESTAMP NULL,[mediaRating] INTEGER NULL,[mediaTag] TEXT NULL,[mediaComment] TEXT NULL,[exifDate] INTEGER NULL,[orientation] INTEGER NULL,[latitude] REAL NULL,[longitude] REAL NULL,[altitude] REAL NULL,[address] TEXT NULL,[faceDetected] INTEGER NULL,[fIsDeleted] INTEGER NULL,[fIsEdited] INTEGER NULL,[originalPath] TEXT NULL,[fIsPhotoRoll] INTEGER NULL,[fIsLocalLost] INTEGER NULL)")

// ImageThumbnail (one file per size): a photo's thumbnail by path.
#define SCHEMA_IMAGE_THUMBNAIL_COLUMNS(column) \
  column(id), column(fullPath), column(mediaModifyDate), column(thumbnail), column(recordTimestamp)
SCHEMA_TABLE(
    ImageThumbnail, SCHEMA_IMAGE_THUMBNAIL_COLUMNS,
    "CREATE TABLE [ImageThumbnail] ([id] INTEGER PRIMARY KEY NOT NULL,[fullPath] TEXT NULL,[mediaModifyDate] TEXT NULL,[thumbnail] BLOB NULL,[recordTimestamp] TEXT NULL)")

// OnlineAlbumFileList (OnlineAlbumInfo.db): one row per member of an online album.
#define SCHEMA_ONLINE_ALBUM_FILE_LIST_COLUMNS(column) \
  column(id), column(albumGUID), column(fullPath), column(fileID)
SCHEMA_TABLE(
    OnlineAlbumFileList, SCHEMA_ONLINE_ALBUM_FILE_LIST_COLUMNS,
    "CREATE TABLE [OnlineAlbumFileList] ([id] INTEGER PRIMARY KEY NOT NULL,[albumGUID] TEXT NULL,[fullPath] TEXT NULL,[fileID] TEXT NULL)")

// OnlineAlbumInfo (OnlineAlbumInfo.db): one row per online album.
#define SCHEMA_ONLINE_ALBUM_INFO_COLUMNS(column)                                        \
  column(id), column(name), column(description), column(createTime), column(thumbnail), \
      column(albumGUID), column(modifyTime), column(fIsDeleted), column(albumRating),   \
      column(albumId), column(category)
SCHEMA_TABLE(
    OnlineAlbumInfo, SCHEMA_ONLINE_ALBUM_INFO_COLUMNS,
    "CREATE TABLE [OnlineAlbumInfo] ([id] INTEGER PRIMARY KEY NOT NULL,[name] TEXT NULL,[description] TEXT NULL,[createTime] TEXT NULL,[thumbnail] BLOB NULL,[albumGUID] TEXT NULL,[modifyTime] TEXT NULL,[fIsDeleted] INTEGER NULL,[albumRating] INTEGER NULL,[albumId] TEXT NULL,[category] TEXT NULL)")

// OnlineImageInfo (OnlineMediaInfo.db): one row per online photo.
#define SCHEMA_ONLINE_IMAGE_INFO_COLUMNS(column)                                                   \
  column(id), column(name), column(fullPath), column(fileSize), column(mediaModifyDate),           \
      column(mediaRating), column(mediaTag), column(mediaComment), column(exifDate),               \
      column(orientation), column(latitude), column(longitude), column(altitude), column(address), \
      column(category), column(imageId), column(syncUrl), column(faceDetected),                    \
      column(fIsDeleted), column(fIsEdited), column(originalPath), column(fIsLocalLost)
SCHEMA_TABLE(
    OnlineImageInfo, SCHEMA_ONLINE_IMAGE_INFO_COLUMNS,
    "CREATE TABLE [OnlineImageInfo] ([id] INTEGER PRIMARY KEY NOT NULL,[name] TEXT NULL,[fullPath] TEXT NULL,[fileSize] BIGINT NULL,[mediaModifyDate] TIMESTAMP DEFAULT CURRENT_TIMESTAMP NULL,[mediaRating] INTEGER NULL,[mediaTag] TEXT NULL,[mediaComment] TEXT NULL,[exifDate] INTEGER NULL,[orientation] INTEGER NULL,[latitude] TEXT NULL,[longitude] TEXT NULL,[altitude] TEXT NULL,[address] TEXT NULL,[category] TEXT NULL,[imageId] TEXT NULL,[syncUrl] TEXT NULL,[faceDetected] INTEGER NULL,[fIsDeleted] INTEGER NULL,[fIsEdited] INTEGER NULL,[originalPath] TEXT NULL,[fIsLocalLost] INTEGER NULL)")

// OnlineImageThumbnail (one file per size): an online photo's thumbnail by path.
#define SCHEMA_ONLINE_IMAGE_THUMBNAIL_COLUMNS(column) \
  column(id), column(fullPath), column(mediaModifyDate), column(thumbnail), column(recordTimestamp)
SCHEMA_TABLE(
    OnlineImageThumbnail, SCHEMA_ONLINE_IMAGE_THUMBNAIL_COLUMNS,
    "CREATE TABLE [OnlineImageThumbnail] ([id] INTEGER PRIMARY KEY NOT NULL,[fullPath] TEXT NULL,[mediaModifyDate] TEXT NULL,[thumbnail] BLOB NULL,[recordTimestamp] TEXT NULL)")

// PeopleFace (MediaInfo.db): the faces given to people.
#define SCHEMA_PEOPLE_FACE_COLUMNS(column)                                                     \
  column(id), column(fullPath), column(fileID), column(peopleGUID), column(left), column(top), \
      column(right), column(bottom), column(name), column(FaceThumbnail)
SCHEMA_TABLE(
    PeopleFace, SCHEMA_PEOPLE_FACE_COLUMNS,
    "CREATE TABLE [PeopleFace] ([id] INTEGER PRIMARY KEY NOT NULL,[fullPath] TEXT NULL,[fileID] INTEGER NULL,[peopleGUID] TEXT NULL,[left] INTEGER NULL,[top] INTEGER NULL,[right] INTEGER NULL,[bottom] INTEGER NULL,[name] TEXT NULL,[FaceThumbnail] BLOB NULL)")

// PeopleGroup (ImageInfo.db): one row per group of people.
#define SCHEMA_PEOPLE_GROUP_COLUMNS(column)                                             \
  column(id), column(name), column(description), column(createTime), column(thumbnail), \
      column(peopleGroupGUID)
SCHEMA_TABLE(
    PeopleGroup, SCHEMA_PEOPLE_GROUP_COLUMNS,
    "CREATE TABLE [PeopleGroup] ([id] INTEGER PRIMARY KEY NOT NULL,[name] TEXT NULL,[description] TEXT NULL,[createTime] TEXT NULL,[thumbnail] BLOB NULL,[peopleGroupGUID] TEXT NULL)")

// PeopleGroupPeopleList (ImageInfo.db): one row per member of a group.
#define SCHEMA_PEOPLE_GROUP_PEOPLE_LIST_COLUMNS(column) \
  column(id), column(peopleGroupGUID), column(peopleGUID)
SCHEMA_TABLE(
    PeopleGroupPeopleList, SCHEMA_PEOPLE_GROUP_PEOPLE_LIST_COLUMNS,
    "CREATE TABLE [PeopleGroupPeopleList] ([id] INTEGER PRIMARY KEY NOT NULL,[peopleGroupGUID] TEXT NULL,[peopleGUID] TEXT NULL)")

// PeopleInfo (MediaInfo.db): one row per person.
#define SCHEMA_PEOPLE_INFO_COLUMNS(column) \
  column(id), column(name), column(email), column(face), column(description), column(peopleGUID)
SCHEMA_TABLE(
    PeopleInfo, SCHEMA_PEOPLE_INFO_COLUMNS,
    "CREATE TABLE [PeopleInfo] ([id] INTEGER PRIMARY KEY NOT NULL,[name] TEXT NULL,[email] TEXT NULL,[face] BLOB NULL,[description] TEXT NULL,[peopleGUID] TEXT NULL)")

// TagList (ImageInfo.db): the tags given to photos, with a use count.
#define SCHEMA_TAG_LIST_COLUMNS(column) column(id), column(tag), column(count)
SCHEMA_TABLE(
    TagList, SCHEMA_TAG_LIST_COLUMNS,
    "Create  TABLE [TagList]([id] integer PRIMARY KEY AUTOINCREMENT UNIQUE NOT NULL,[tag] varchar(260) NOT NULL,[count] INTEGER NULL)")

// VideoInfo (VideoInfo.db): one row per video or marked range.
#define SCHEMA_VIDEO_INFO_COLUMNS(column)                                                         \
  column(id), column(name), column(description), column(fullPath), column(fileSize),              \
      column(format), column(createDate), column(accessDate), column(modifyDate), column(rating), \
      column(resolutionX), column(resolutionY), column(duration), column(aspectRatioX),           \
      column(aspectRatioY), column(artist), column(genre), column(thumbnail), column(year),       \
      column(lastPlayed), column(mostPlayed), column(fIsDeleted), column(fIsEdited),              \
      column(originalPath), column(fIsCaptured), column(markIn), column(markOut)
SCHEMA_TABLE(
    VideoInfo, SCHEMA_VIDEO_INFO_COLUMNS,
    "CREATE TABLE [VideoInfo] ([id] INTEGER PRIMARY KEY NOT NULL,[name] TEXT NULL,[description] TEXT NULL,[fullPath] TEXT NULL,[fileSize] BIGINT NULL,[format] TEXT NULL,[createDate] TEXT NULL,[accessDate] TEXT NULL,[modifyDate] TEXT NULL,[rating] INTEGER NULL,[resolutionX] INTEGER NULL,[resolutionY] INTEGER NULL,[duration] INTEGER NULL,[aspectRatioX] INTEGER NULL,[aspectRatioY] INTEGER NULL,[artist] TEXT NULL,[genre] TEXT NULL,[thumbnail] BLOB NULL,[year] INTEGER NULL,[lastPlayed] TEXT NULL,[mostPlayed] INTEGER NULL,[fIsDeleted] INTEGER NULL,[fIsEdited] INTEGER NULL,[originalPath] TEXT NULL,[fIsCaptured] INTEGER NULL,[markIn] INTEGER NULL,[markOut] INTEGER NULL)")

// VideoPlayList (VideoInfo.db): one row per play list.
#define SCHEMA_VIDEO_PLAY_LIST_COLUMNS(column)                                          \
  column(id), column(name), column(description), column(createTime), column(thumbnail), \
      column(albumGUID), column(modifyTime), column(fIsDeleted), column(rating)
SCHEMA_TABLE(
    VideoPlayList, SCHEMA_VIDEO_PLAY_LIST_COLUMNS,
    "CREATE TABLE [VideoPlayList] ([id] INTEGER PRIMARY KEY NOT NULL,[name] TEXT NULL,[description] TEXT NULL,[createTime] TEXT NULL,[thumbnail] BLOB NULL,[albumGUID] TEXT NULL,[modifyTime] TEXT NULL,[fIsDeleted] INTEGER NULL,[rating] INTEGER NULL)")

// VideoPlayListMapping (VideoInfo.db): one row per member of a play list.
#define SCHEMA_VIDEO_PLAY_LIST_MAPPING_COLUMNS(column) \
  column(id), column(albumGUID), column(fullPath), column(fileID)
SCHEMA_TABLE(
    VideoPlayListMapping, SCHEMA_VIDEO_PLAY_LIST_MAPPING_COLUMNS,
    "CREATE TABLE [VideoPlayListMapping] ([id] INTEGER PRIMARY KEY NOT NULL,[albumGUID] TEXT NULL,[fullPath] TEXT NULL,[fileID] TEXT NULL)")

#undef SCHEMA_TABLE
#undef SCHEMA_ADDR_LIST_COLUMNS
#undef SCHEMA_ALBUM_FILE_LIST_COLUMNS
#undef SCHEMA_ALBUM_INFO_COLUMNS
#undef SCHEMA_IMAGE_FACE_INFO_COLUMNS
#undef SCHEMA_IMAGE_INFO_COLUMNS
#undef SCHEMA_IMAGE_THUMBNAIL_COLUMNS
#undef SCHEMA_ONLINE_ALBUM_FILE_LIST_COLUMNS
#undef SCHEMA_ONLINE_ALBUM_INFO_COLUMNS
#undef SCHEMA_ONLINE_IMAGE_INFO_COLUMNS
#undef SCHEMA_ONLINE_IMAGE_THUMBNAIL_COLUMNS
#undef SCHEMA_PEOPLE_FACE_COLUMNS
#undef SCHEMA_PEOPLE_GROUP_COLUMNS
#undef SCHEMA_PEOPLE_GROUP_PEOPLE_LIST_COLUMNS
#undef SCHEMA_PEOPLE_INFO_COLUMNS
#undef SCHEMA_TAG_LIST_COLUMNS
#undef SCHEMA_VIDEO_INFO_COLUMNS
#undef SCHEMA_VIDEO_PLAY_LIST_COLUMNS
#undef SCHEMA_VIDEO_PLAY_LIST_MAPPING_COLUMNS
#undef SCHEMA_COLUMN_NAME
#undef SCHEMA_COLUMN_ENUMERATOR

// Table's column names in table order.
template <class Table>
QStringList columnNames() {
  QStringList names;
  for (const char* column : Table::kColumns) names << QLatin1String(column);
  return names;
}

// "select <every column of Table, in table order> from %1 " and then rest:
// a whole row, in the order the enumerators give.
template <class Table>
QString selectRows(const char* rest = "") {
  return QStringLiteral("select %1 from %2 ")
             .arg(columnNames<Table>().join(QStringLiteral(", ")), QStringLiteral("%1")) +
         QLatin1String(rest);
}

}  // namespace schema
