// Private: the registry tree and its file.
#pragma once

#include "com/registry.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace com {
namespace detail {

struct RegValue {
  QString name;  // as created
  DWORD type = 0;
  QByteArray data;
};

struct RegNode {
  QString name;                         // as created
  std::map<QString, RegValue> values;   // by lower-case name
  std::map<QString, RegNode> children;  // by lower-case name

  RegNode* child(const QString& name);
  const RegNode* child(const QString& name) const;
  RegNode* childOrCreate(const QString& name, bool* created);
  // Walks a path; null when a part is missing.
  RegNode* find(const QStringList& path);
  const RegNode* find(const QStringList& path) const;
};

struct RegTree {
  RegNode machine;
  RegNode user;
};

// The tree of the registry file, cached and reloaded when the file changes.
class RegistryStore {
 public:
  static RegistryStore& instance();

  QString filePath();
  void setFilePath(const QString& path);

  // Runs fn on the current tree (reloaded when the file changed).
  void read(const std::function<void(const RegTree&)>& fn);
  // Runs fn under the cross-process write lock on a freshly loaded tree and
  // saves the tree when fn returns ERROR_SUCCESS and changed it.
  // fn sets *changed when it modified the tree.
  LONG write(const std::function<LONG(RegTree&, bool* changed)>& fn);

 private:
  RegistryStore() = default;
  void reloadIfChanged();
  bool load(RegTree* tree, bool* unreadable);
  bool save(const RegTree& tree);
  QString defaultPath() const;

  QMutex m_lock;
  QString m_path;             // guarded by m_lock
  RegTree m_tree;             // guarded by m_lock
  QByteArray m_stamp;         // guarded by m_lock: identity of the loaded file
  bool m_unreadable = false;  // guarded by m_lock: file present but not ours
};

}  // namespace detail
}  // namespace com
