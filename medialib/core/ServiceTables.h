// The database files of one collection, taken from the database service by
// its getters, so that the local and the online collections name their
// tables once and share what they do with them.
#pragma once

#include <type_traits>

#include "DatabaseService.h"
#include "core/CollectionTables.h"
#include "core/ModelSql.h"

namespace collcore {

template <auto Getter>
using TableOf = std::remove_pointer_t<std::invoke_result_t<decltype(Getter), DatabaseService&>>;

// A photo collection's main table and its four thumbnail tables.
template <auto Info, auto Mini, auto Small, auto Medium, auto Large>
struct PictureTables {
  TableOf<Info>* info = nullptr;
  TableOf<Mini>* mini = nullptr;
  TableOf<Small>* small = nullptr;
  TableOf<Medium>* medium = nullptr;
  TableOf<Large>* large = nullptr;

  // False when the service or any table is missing.
  bool fetch() {
    DatabaseService* service = getDatabaseService();
    if (!service) return false;
    info = (service->*Info)();
    mini = (service->*Mini)();
    small = (service->*Small)();
    medium = (service->*Medium)();
    large = (service->*Large)();
    return info && mini && small && medium && large;
  }

  // Empty without the service; a missing table stays in as null.
  static TableList list() {
    PictureTables tables;
    if (!tables.fetch() && !getDatabaseService()) return {};
    return {tables.info, tables.mini, tables.small, tables.medium, tables.large};
  }

  // Upserts thumbnail into the table of its size (upsertThumbnail); false
  // without the service or the table.
  template <class Thumbnail>
  static bool saveMini(Thumbnail& thumbnail) {
    return saveInto<Mini>(thumbnail);
  }
  template <class Thumbnail>
  static bool saveSmall(Thumbnail& thumbnail) {
    return saveInto<Small>(thumbnail);
  }
  template <class Thumbnail>
  static bool saveMedium(Thumbnail& thumbnail) {
    return saveInto<Medium>(thumbnail);
  }
  template <class Thumbnail>
  static bool saveLarge(Thumbnail& thumbnail) {
    return saveInto<Large>(thumbnail);
  }

  // Deletes the main row by id and, when that worked, the thumbnails of
  // fullPath once the delete is committed (eraseThumbnailsOnceCommitted).
  // Call after fetch().
  bool eraseWithThumbnails(int id, const QString& fullPath) const {
    if (!eraseRow(id)) return false;
    eraseThumbnailsOnceCommitted(fullPath);
    return true;
  }

  // Deletes the thumbnails of fullPath once what the thread wrote to the
  // main table is committed for good (SQLiteDatabase::whenCommitted):
  // inside a worker's batch only after the batch committed, so that a
  // batch rolled back keeps the thumbnails of the photos it brings back.
  // A row of the path written meanwhile keeps them too. Call after fetch().
  void eraseThumbnailsOnceCommitted(const QString& fullPath) const {
    info->whenCommitted([fullPath] {
      PictureTables tables;
      if (tables.fetch() && tables.noRowOf(fullPath)) tables.eraseThumbnails(fullPath);
    });
  }

  // Whether the main table has no row of fullPath (false when that could
  // not be read). Call after fetch().
  bool noRowOf(const QString& fullPath) const {
    bool read = false;
    const QVector<modelsql::Row> found =
        modelsql::rows(info, modelsql::forTable(info, "select count(*) from %1 where fullPath=?"),
                       {fullPath}, &read);
    return read && !found.isEmpty() && found.first().value(0).toInt() == 0;
  }

  // Deletes the main row by id; the result of exec(). Call after fetch().
  bool eraseRow(int id) const {
    return modelsql::exec(info, modelsql::forTable(info, "delete from %1 where id=%2").arg(id));
  }

  // Deletes the thumbnails of fullPath from the four thumbnail files; their
  // results are not looked at. Call after fetch().
  void eraseThumbnails(const QString& fullPath) const {
    const QVector<SQLiteDatabase*> thumbnails = {mini, small, medium, large};
    for (SQLiteDatabase* table : thumbnails)
      modelsql::exec(table, modelsql::forTable(table, "delete from %1 where fullPath=?"),
                     {fullPath});
  }

 private:
  template <auto Getter, class Thumbnail>
  static bool saveInto(Thumbnail& thumbnail) {
    DatabaseService* service = getDatabaseService();
    return service && upsertThumbnail((service->*Getter)(), thumbnail);
  }
};

// An album collection's album table and its member table.
template <auto Info, auto Members>
struct AlbumTables {
  TableOf<Info>* info = nullptr;
  TableOf<Members>* members = nullptr;

  bool fetch() {
    DatabaseService* service = getDatabaseService();
    if (!service) return false;
    info = (service->*Info)();
    members = (service->*Members)();
    return info && members;
  }

  // Empty unless both tables are there.
  static TableList list() {
    AlbumTables tables;
    if (!tables.fetch()) return {};
    return {tables.info, tables.members};
  }

  // The operations below need fetch() first.

  // Moves album row id into the trash can or out of it; the result of exec().
  bool setDeleted(int id, bool deleted) const { return collcore::setDeleted(info, id, deleted); }

  // Deletes album row id and each member row of guid (their ids read
  // first), in one transaction on the file of both tables: true when all
  // of it went, false with nothing deleted otherwise.
  bool eraseWithMembers(int id, const QString& guid) const {
    return modelsql::allOrNothing(info, [&] {
      if (!modelsql::exec(info, modelsql::forTable(info, "delete from %1 where id=%2").arg(id)))
        return false;
      bool read = false;
      const QVector<modelsql::Row> found = modelsql::rows(
          members, modelsql::forTable(members, "select id from %1 where albumGUID=?"), {guid},
          &read);
      if (!read) return false;
      for (const modelsql::Row& member : found) {
        if (!modelsql::exec(members, modelsql::forTable(members, "delete from %1 where id=%2")
                                         .arg(member.value(0).toInt())))
          return false;
      }
      return true;
    });
  }
};

// The columns that the album tables share, id to albumRating, from a whole
// row of Columns (schema::AlbumInfo or schema::OnlineAlbumInfo).
template <class Columns, class Row>
void readSharedAlbumColumns(const QSqlQuery& query, Row& row) {
  row.id = query.value(Columns::id).toInt();
  row.name = query.value(Columns::name).toString();
  row.description = query.value(Columns::description).toString();
  row.createTime = query.value(Columns::createTime).toDateTime();
  row.thumbnail = query.value(Columns::thumbnail).toByteArray();
  row.albumGUID = query.value(Columns::albumGUID).toString();
  row.modifyTime = query.value(Columns::modifyTime).toDateTime();
  row.fIsDeleted = query.value(Columns::fIsDeleted).toBool();
  row.albumRating = query.value(Columns::albumRating).toInt();
}

}  // namespace collcore
