// The items found while browsing a UPnP server for one media kind, kept in
// title order, with a downloader thread that fetches images and reads
// videos' information. Fed by the controller's posted events; lives on the
// thread that created it.
#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <cstddef>
#include <utility>
#include <vector>

#include "MEDIA_ITEM_TYPE.h"
#include "OrvUPnPFile.h"
#include "Yarrowlink.h"
#include "core/ViewAlgorithms.h"
#include "upnp/UPnPTitleOrder.h"

class BackgroundDownloadFile;
class CUPnPControler;

class OrvUPnPFiles : public QObject {
  Q_OBJECT

 public:
  OrvUPnPFiles(QObject* parent, MEDIA_ITEM_TYPE type);
  ~OrvUPnPFiles() override;

  // Browses objectId (UTF-8) on the server; restarts the downloader first
  // when its thread has ended.
  void LoadUPnPFileList(void* serverHandle, char* objectId);
  // Cancels browsing, stops the downloader, empties the list and its folder
  // and emits signal_clear(). Events that the cancelled browse had posted
  // are dropped. The removed items are freed once what is queued on the
  // list's thread has been delivered, the signals that carry them and those
  // that their receivers pass on in turn (a few rounds of that thread's
  // queue), so a signal still on its way never carries a freed item.
  void CancelLoadingUPnPFiles();

  int photoFilesCount();
  OrvUPnPFile* getPhotoFile(int index);
  OrvUPnPFile* findPhotoFile(QString& url);
  int getPhotoFileIndex(QString& url);
  OrvUPnPFile* findPhotoFileByID(QString id);

  // Adds a copy unless an item with the same url or id is stored.
  bool addPhotoFile(OrvUPnPFile* file);
  // Assigns file to the stored item with its id; emits photoFileUpdated in
  // every case (-1 and null when none matched).
  bool updatePhotoFile(OrvUPnPFile* file);
  // Removes the stored item with file's id (not freed); emits
  // photoFileDeleted(file).
  bool deletePhotoFile(OrvUPnPFile* file);

  void lockBuffer();
  void unlockBuffer();
  // The caller holds lockBuffer().
  void copyBuffer(QVector<OrvUPnPFile*>& buffer);
  void copyBuffer(QList<OrvUPnPFile*>& buffer);
  QStringList getAllPhotoFilesTagList();

  // A new copy of the first item not done (the caller deletes it), or null.
  // Wakes the downloader when it returns an item.
  OrvUPnPFile* GetNextFileToDO();

  // The folder that downloads go to (ends with a separator): a private one
  // of this list's own; empty when none could be made (downloads then fail).
  QString temporaryFolder() const { return m_tempFolder; }

 signals:
  void photoFileAdded(int index, OrvUPnPFile* file);
  void photoFileUpdated(int index, OrvUPnPFile* file);
  void photoFileDeleted(OrvUPnPFile* file);
  void signal_clear();
  void signal_browseFinish();

 protected:
  void customEvent(QEvent* event) override;

 private:
  // keyHashes: the UPnPTextHash of each record's url and id, or null.
  // Frees the records it takes (their places become null).
  void _BrowseContentResult(QList<UPnPFileInfo*>& files, const std::pair<uint, uint>* keyHashes);
  void clearPhotoFiles();
  // Takes every item out of the list; they are freed once the queue of the
  // list's thread has gone round kRetireRounds times.
  void retirePhotoFiles();
  void releaseRetired(quint64 batch, int rounds);
  // A stored item with its title's sort key, which the item holds
  // (m_titleKey), and a copy of the key's rank (0: none): plain data, so
  // merging a chunk in moves the list's entries without touching their
  // keys, and ranking new keys reads their neighbours' ranks from here.
  struct Listed {
    OrvUPnPFile* file;
    UPnPTitleKey* key;
    quint64 rank;
  };
  using ListedFiles = std::vector<Listed>;
  // Where new items went in m_files, ascending.
  using AddedAt = std::vector<viewalgo::FreshPlace>;

  // Gives a new item (in no view yet) the key of its title.
  Listed listed(OrvUPnPFile* file) const;
  int _addPhotoFile(OrvUPnPFile* file);
  // Inserts new items (owned, not yet stored) in title order; the caller
  // holds m_mutex.
  void _mergePhotoFiles(ListedFiles fresh);
  // Ranks the keys of the new items in m_files among the ranked ones.
  // merged: the places are a merge's, which tell which groups of new items
  // have equal stored ones.
  void rankNewKeys(const AddedAt& added, bool merged);
  // Ranks added[first, last), new items between the ranked stored items
  // lower and upper (-1: none) with no other ranked item between them.
  void rankRun(const AddedAt& added, size_t first, size_t last, std::ptrdiff_t lower,
               std::ptrdiff_t upper, bool merged);
  int _updatePhotoFile(OrvUPnPFile* file);
  int _deletePhotoFile(OrvUPnPFile* file);
  // The place of the stored item with this id, or -1; the caller holds
  // m_mutex. Found through the ids' table, then where the downloader is,
  // by title, or (titles changed in place) by a scan.
  int indexOfId(const QString& id) const;
  // Keeps m_nextToDo at or before the item at index, which is not done.
  void notDoneAt(size_t index);
  bool _isSameFile(OrvUPnPFile* file);
  void _CreateTempFolder();
  void _RemoveTempFolder();
  // The list's order: titles compared as the locale does. The list keeps it
  // through UPnPTitleOrder's keys, which answer the same without collating
  // on every comparison.
  static bool sortByFileNameAscending(const OrvUPnPFile* a, const OrvUPnPFile* b);

  // How many stored items have one field's text (their url or id), in one
  // flat table that holds each text's hash and a stored item that has the
  // text: a text not stored is told from the table alone, the table grows
  // without visiting the texts, and it keeps no copy of its own (which
  // would touch every text's memory once more).
  class TextCounts {
   public:
    explicit TextCounts(QString UPnPFileInfo::*field) : m_field(field) {}
    // holder: a stored item whose text (of this UPnPTextHash) stays as it
    // is while the item is stored.
    void add(OrvUPnPFile* holder, uint hash);
    // Before holder leaves stored or its text changes.
    void remove(const OrvUPnPFile* holder, const ListedFiles& stored);
    bool contains(const QString& text, uint hash) const;
    // A stored item that has text, or null.
    const OrvUPnPFile* holderOf(const QString& text) const;
    void clear();

   private:
    struct Slot {
      OrvUPnPFile* holder = nullptr;
      uint hash = 0;
      int count = 0;  // 0: a free slot
    };
    const QString& textOf(const OrvUPnPFile* file) const;
    // The slot holding text, or -1; *free gets the free slot that ends
    // the probe when text is not there.
    int find(const QString& text, uint hash, int* free = nullptr) const;
    void grow();
    void erase(int slot);
    QString UPnPFileInfo::*m_field;
    std::vector<Slot> m_slots;
    int m_used = 0;
  };

  // The urls and ids of the stored items, so duplicates are found at once.
  struct Keys {
    TextCounts urls{&UPnPFileInfo::url};
    TextCounts ids{&UPnPFileInfo::id};
    // file: stored from now on.
    void add(OrvUPnPFile* file);
    // With the UPnPTextHash of the file's url and id.
    void add(OrvUPnPFile* file, uint urlHash, uint idHash);
    void remove(const OrvUPnPFile* file, const ListedFiles& stored);
    bool contains(const UPnPFileInfo& info) const;
    bool contains(const UPnPFileInfo& info, uint urlHash, uint idHash) const;
    void clear();
  };

  ListedFiles m_files;  // owned, in title order; guarded by m_mutex
  Keys m_keys;          // guarded by m_mutex
  QMutex m_mutex;
  CUPnPControler* m_controler;
  BackgroundDownloadFile* m_downloader;
  QString m_downloadBase;  // made by mkdtemp; holds m_tempFolder
  QString m_tempFolder;
  QHash<quint64, QList<OrvUPnPFile*>> m_retired;  // cleared items by batch; guarded by m_mutex
  quint64 m_lastRetired = 0;                      // guarded by m_mutex
  UPnPTitleOrder m_titleOrder;                    // guarded by m_mutex
  // The ranks of the stored items' keys; a new one whenever the list is
  // emptied. Guarded by m_mutex.
  quint32 m_rankSpace = UPnPTitleOrder::newRankSpace();
  // No stored title has changed in place since the list was last empty, so
  // the stored items are in title order. Guarded by m_mutex.
  bool m_titlesInOrder = true;
  // Every item before this place is done: the downloader's next item is
  // looked for from here on. Guarded by m_mutex.
  size_t m_nextToDo = 0;
};
