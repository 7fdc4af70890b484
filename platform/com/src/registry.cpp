/*
 * Implements the Win32 registry calls over a tree kept by RegistryStore instead of a system
 * registry. A handle is a heap KeyHandle naming a view and a path of key names, registered in
 * g_handles so resolve can reject closed or foreign values; the predefined roots resolve to a view
 * with an empty path. The Classes view has no tree of its own: it reads Software\Classes in the
 * user tree, then in the machine tree, unless RegOverridePredefKey set a replacement. Reads run
 * through RegistryStore::read and changes through RegistryStore::write, which persists them. A
 * handle holds only a path, so it sees later changes and fails once its key has been deleted.
 */
#include "com/registry.h"

#include "registrystore.h"

#include <win32/wstring.h>

#include <QMutex>
#include <QSet>

#include <cstring>

using com::detail::RegistryStore;
using com::detail::RegNode;
using com::detail::RegTree;
using com::detail::RegValue;

namespace {

// Machine and User map to the two trees of RegTree; Classes has no tree of its own and is looked
// up under Software\Classes in both.
enum class View { Machine, User, Classes };

// An open key: a view and a path of key names below the view's root.
struct KeyHandle {
  View view;
  QStringList path;
};

// Never destroyed (so the references): a thread may still use them while
// the process ends through exit(), as a capture thread activating a filter
// does when the program's display goes away.
const QStringList& kClassesPath =
    *new QStringList{QStringLiteral("Software"), QStringLiteral("Classes")};
QMutex& g_handleLock = *new QMutex;
QSet<KeyHandle*>& g_handles = *new QSet<KeyHandle*>;  // guarded by g_handleLock
// Set by RegOverridePredefKey; while non-null, resolve hands out a copy of it for
// HKEY_CLASSES_ROOT instead of the plain Classes view.
KeyHandle* g_classesOverride = nullptr;               // guarded by g_handleLock (owned copy)

QStringList splitPath(LPCWSTR subKey) {
  return win32::toQString(subKey).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// The view and path a handle stands for; false for an unknown handle.
bool resolve(HKEY key, KeyHandle* out) {
  // Held over the whole lookup because the override and the handle set can be changed by other
  // threads.
  QMutexLocker locker(&g_handleLock);
  if (key == HKEY_LOCAL_MACHINE) {
    *out = {View::Machine, {}};
  } else if (key == HKEY_CURRENT_USER) {
    *out = {View::User, {}};
  } else if (key == HKEY_CLASSES_ROOT) {
    *out = g_classesOverride ? *g_classesOverride : KeyHandle{View::Classes, {}};
  } else {
    // A handle returned by newHandle is the KeyHandle pointer itself; it is checked against the
    // set before being dereferenced, so a closed or unknown value gives false instead of being
    // read.
    auto* handle = reinterpret_cast<KeyHandle*>(key);
    if (!g_handles.contains(handle)) return false;
    *out = *handle;
  }
  return true;
}

HKEY newHandle(const KeyHandle& key) {
  // Allocated outside the lock and inserted under it; the record stays alive until RegCloseKey
  // removes it from the set.
  auto* handle = new KeyHandle(key);
  QMutexLocker locker(&g_handleLock);
  g_handles.insert(handle);
  return reinterpret_cast<HKEY>(handle);
}

// The nodes a key path stands for, in lookup order (user first for classes).
QList<const RegNode*> nodesFor(const RegTree& tree, const KeyHandle& key) {
  QList<const RegNode*> nodes;
  auto add = [&](const RegNode& root, const QStringList& path) {
    if (const RegNode* n = root.find(path)) nodes.append(n);
  };
  switch (key.view) {
    case View::Machine:
      add(tree.machine, key.path);
      break;
    case View::User:
      add(tree.user, key.path);
      break;
    // Example: for path [.txt] the user node Software\Classes\.txt is listed before the machine
    // one, so a value present in both is read from the user copy.
    case View::Classes:
      add(tree.user, kClassesPath + key.path);
      add(tree.machine, kClassesPath + key.path);
      break;
  }
  return nodes;
}

// Same lookup as nodesFor, for callers inside RegistryStore::write whose tree is mutable, so the
// returned nodes may be changed.
QList<RegNode*> mutableNodesFor(RegTree& tree, const KeyHandle& key) {
  QList<RegNode*> nodes;
  for (const RegNode* n : nodesFor(tree, key)) nodes.append(const_cast<RegNode*>(n));
  return nodes;
}

// The node a write to the key goes to, created along the way when asked.
RegNode* writeTarget(RegTree& tree, const KeyHandle& key, bool create, bool* created) {
  RegNode* root = nullptr;
  QStringList path = key.path;
  switch (key.view) {
    case View::Machine:
      root = &tree.machine;
      break;
    case View::User:
      root = &tree.user;
      break;
    case View::Classes:
      path = kClassesPath + key.path;
      // Writes go to the user copy when the full Software\Classes path exists there, otherwise to
      // machine; a class key present only in machine is changed in machine, not copied into user.
      root = tree.user.find(path) ? &tree.user : &tree.machine;
      break;
  }
  // Without create, a missing key gives null, which callers report as ERROR_KEY_DELETED.
  if (!create) return root->find(path);
  RegNode* node = root;
  // childOrCreate sets *created only when it makes a node, so created stays false when every part
  // already existed.
  for (const QString& part : path) node = node->childOrCreate(part, created);
  return node;
}

bool keyExists(const KeyHandle& key) {
  // An empty path is a view root, which counts as present even when its tree is empty.
  if (key.path.isEmpty()) return true;
  bool exists = false;
  RegistryStore::instance().read(
      [&](const RegTree& tree) { exists = !nodesFor(tree, key).isEmpty(); });
  return exists;
}

KeyHandle child(const KeyHandle& parent, const QStringList& sub) {
  return {parent.view, parent.path + sub};
}

}  // namespace

// The new handle records only the path, not a node, so a later delete of the key makes calls on
// this handle fail.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  KeyHandle parent;
  if (!resolve(key, &parent)) return ERROR_INVALID_HANDLE;
  const KeyHandle target = child(parent, splitPath(subKey));
  if (!keyExists(target)) return ERROR_FILE_NOT_FOUND;
  *result = newHandle(target);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, const void*,
                     PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  KeyHandle parent;
  if (!resolve(key, &parent)) return ERROR_INVALID_HANDLE;
  const KeyHandle target = child(parent, splitPath(subKey));
  bool created = false;
  const LONG status = RegistryStore::instance().write([&](RegTree& tree, bool* changed) {
    // A parent handle whose key was deleted after it was opened cannot create below it; a root
    // parent always passes.
    if (!parent.path.isEmpty() && nodesFor(tree, parent).isEmpty())
      return static_cast<LONG>(ERROR_KEY_DELETED);
    // An existing key (in either tree for Classes) is reused; created then stays false, *changed
    // stays false, and the file is not rewritten.
    if (nodesFor(tree, target).isEmpty()) writeTarget(tree, target, true, &created);
    *changed = created;
    return static_cast<LONG>(ERROR_SUCCESS);
  });
  if (status != ERROR_SUCCESS) return status;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = newHandle(target);
  return ERROR_SUCCESS;
}

// The predefined roots are never allocated, so closing them does nothing.
LONG RegCloseKey(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT)
    return ERROR_SUCCESS;
  auto* handle = reinterpret_cast<KeyHandle*>(key);
  {
    QMutexLocker locker(&g_handleLock);
    // Removal under the lock decides who deletes: a second close of the same handle finds nothing
    // and returns ERROR_INVALID_HANDLE.
    if (!g_handles.remove(handle)) return ERROR_INVALID_HANDLE;
  }
  delete handle;
  return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  KeyHandle target;
  if (!resolve(key, &target)) return ERROR_INVALID_HANDLE;
  // Null data with a zero size stores an empty value.
  if (!data && size) return ERROR_INVALID_PARAMETER;
  RegValue value;
  value.name = win32::toQString(valueName);
  // A null name becomes the empty name, the key's default value; the map key is lower-case while
  // RegValue keeps the name as given.
  if (value.name.isNull()) value.name = QString(QLatin1String(""));
  value.type = type;
  value.data = QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size));
  return RegistryStore::instance().write([&](RegTree& tree, bool* changed) {
    // Only a view root is created on demand (for Classes, Software\Classes); any other key must
    // still exist.
    RegNode* node = writeTarget(tree, target, target.path.isEmpty(), nullptr);
    if (!node) return static_cast<LONG>(ERROR_KEY_DELETED);
    node->values[value.name.toLower()] = value;
    *changed = true;
    return static_cast<LONG>(ERROR_SUCCESS);
  });
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                      LPDWORD size) {
  KeyHandle target;
  if (!resolve(key, &target)) return ERROR_INVALID_HANDLE;
  // With null data the call only reports type and size, which is how callers learn the buffer size
  // first.
  if (data && !size) return ERROR_INVALID_PARAMETER;
  const QString name = win32::toQString(valueName).toLower();
  LONG status = ERROR_FILE_NOT_FOUND;
  RegistryStore::instance().read([&](const RegTree& tree) {
    const QList<const RegNode*> nodes = nodesFor(tree, target);
    if (nodes.isEmpty()) {
      // No node: a root merely lacks the value, while a non-root key has been deleted.
      status = target.path.isEmpty() ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
      return;
    }
    // The first node holding the name wins, so for Classes the user value shadows the machine one.
    for (const RegNode* node : nodes) {
      auto it = node->values.find(name);
      if (it == node->values.end()) continue;
      const QByteArray& bytes = it->second.data;
      if (type) *type = it->second.type;
      const DWORD needed = static_cast<DWORD>(bytes.size());
      status = ERROR_SUCCESS;
      // Example: a 6-byte value with *size 4 gives ERROR_MORE_DATA, copies nothing and sets *size
      // to 6.
      if (data && *size < needed)
        status = ERROR_MORE_DATA;
      else if (data)
        std::memcpy(data, bytes.constData(), needed);
      if (size) *size = needed;
      return;
    }
  });
  return status;
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  KeyHandle target;
  if (!resolve(key, &target)) return ERROR_INVALID_HANDLE;
  const QString name = win32::toQString(valueName).toLower();
  return RegistryStore::instance().write([&](RegTree& tree, bool* changed) {
    // For Classes the value is erased from both trees; success needs at least one copy to have
    // existed, and a deleted key also gives ERROR_FILE_NOT_FOUND.
    for (RegNode* node : mutableNodesFor(tree, target))
      if (node->values.erase(name)) *changed = true;
    return static_cast<LONG>(*changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  });
}

namespace {

// Removes the last part of `key` from its parent(s). withTree: delete
// subkeys too; otherwise refuse a key that has subkeys.
LONG deleteKey(const KeyHandle& key, bool withTree) {
  // View roots (empty path) cannot be deleted.
  if (key.path.isEmpty()) return ERROR_ACCESS_DENIED;
  const KeyHandle parent{key.view, key.path.mid(0, key.path.size() - 1)};
  const QString name = key.path.last().toLower();
  return RegistryStore::instance().write([&](RegTree& tree, bool* changed) {
    const QList<RegNode*> nodes = mutableNodesFor(tree, key);
    if (nodes.isEmpty()) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    // Without tree deletion, a subkey in any copy of the key (user or machine for Classes) refuses
    // the whole delete.
    if (!withTree) {
      for (RegNode* node : nodes)
        if (!node->children.empty()) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    }
    // The name is erased from every parent copy; nodes was non-empty, so at least one erase
    // succeeds and the file is saved.
    for (RegNode* p : mutableNodesFor(tree, parent))
      if (p->children.erase(name)) *changed = true;
    return static_cast<LONG>(ERROR_SUCCESS);
  });
}

}  // namespace

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  KeyHandle parent;
  if (!resolve(key, &parent)) return ERROR_INVALID_HANDLE;
  const QStringList sub = splitPath(subKey);
  // An empty subKey would name the handle's own key, which this call does not delete.
  if (sub.isEmpty()) return ERROR_INVALID_PARAMETER;
  return deleteKey(child(parent, sub), false);
}

LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey) {
  KeyHandle parent;
  if (!resolve(key, &parent)) return ERROR_INVALID_HANDLE;
  const QStringList sub = splitPath(subKey);
  if (!sub.isEmpty()) return deleteKey(child(parent, sub), true);
  // With no subKey the key itself stays; only its values and subkeys are cleared, in both trees
  // for Classes.
  return RegistryStore::instance().write([&](RegTree& tree, bool* changed) {
    const QList<RegNode*> nodes = mutableNodesFor(tree, parent);
    if (nodes.isEmpty()) return static_cast<LONG>(ERROR_KEY_DELETED);
    // *changed only turns true when a node had something to clear, so clearing an already empty
    // key does not rewrite the file.
    for (RegNode* node : nodes) {
      *changed = *changed || !node->children.empty() || !node->values.empty();
      node->children.clear();
      node->values.clear();
    }
    return static_cast<LONG>(ERROR_SUCCESS);
  });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD, LPWSTR,
                   LPDWORD classSize, void*) {
  KeyHandle target;
  if (!resolve(key, &target)) return ERROR_INVALID_HANDLE;
  if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
  QStringList names;
  bool exists = true;
  RegistryStore::instance().read([&](const RegTree& tree) {
    const QList<const RegNode*> nodes = nodesFor(tree, target);
    exists = !nodes.isEmpty() || target.path.isEmpty();
    std::map<QString, QString> merged;  // lower-case -> as created, user first
    // The std::map orders keys by lower-case name, and emplace keeps the first entry, so a name
    // present in both trees is listed once with the user spelling.
    for (const RegNode* node : nodes)
      for (const auto& entry : node->children) merged.emplace(entry.first, entry.second.name);
    for (const auto& entry : merged) names.append(entry.second);
  });
  if (!exists) return ERROR_KEY_DELETED;
  // The list is rebuilt on every call, so index is a position in the current sorted list and
  // shifts if keys change between calls.
  if (index >= static_cast<DWORD>(names.size())) return ERROR_NO_MORE_ITEMS;
  const QString& found = names.at(static_cast<int>(index));
  // *nameSize counts characters including the terminator: "abc" needs 4, and on success *nameSize
  // becomes 3.
  if (static_cast<DWORD>(found.size()) + 1 > *nameSize) return ERROR_MORE_DATA;
  win32::wcopy(name, *nameSize, found);
  *nameSize = static_cast<DWORD>(found.size());
  if (classSize) *classSize = 0;
  return ERROR_SUCCESS;
}

LONG RegOverridePredefKey(HKEY key, HKEY newKey) {
  if (key != HKEY_CLASSES_ROOT) return ERROR_INVALID_HANDLE;
  KeyHandle target;
  // newKey is resolved before taking g_handleLock because resolve locks it itself and a QMutex is
  // not recursive.
  if (newKey && !resolve(newKey, &target)) return ERROR_INVALID_HANDLE;
  QMutexLocker locker(&g_handleLock);
  delete g_classesOverride;
  // A copy is stored, so closing newKey afterwards leaves the override in place; a null newKey
  // restores the Software\Classes view.
  g_classesOverride = newKey ? new KeyHandle(target) : nullptr;
  return ERROR_SUCCESS;
}

namespace com {

QString registryFilePath() { return RegistryStore::instance().filePath(); }

void setRegistryFilePath(const QString& path) { RegistryStore::instance().setFilePath(path); }

QString registryString(HKEY root, const QString& subKey, const QString& name) {
  HKEY key = nullptr;
  // Any failure, or a value that is not REG_SZ or REG_EXPAND_SZ, gives an empty QString.
  if (RegOpenKeyExW(root, win32::wptr(subKey), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  QString result;
  DWORD type = 0;
  DWORD size = 0;
  // An empty name asks for the key's default value.
  const LPCWSTR valueName = name.isEmpty() ? nullptr : win32::wptr(name);
  // The first query passes no buffer and only learns the type and byte size.
  if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    QByteArray bytes(static_cast<int>(size), '\0');
    if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(bytes.data()),
                         &size) == ERROR_SUCCESS) {
      const auto* units = reinterpret_cast<const ushort*>(bytes.constData());
      // Counting stops at the first zero unit within the returned bytes, so the stored terminator
      // is not part of the result.
      int n = 0;
      while (n < static_cast<int>(size / 2) && units[n]) ++n;
      result = QString::fromUtf16(units, n);
    }
  }
  // Reached on every path after a successful open; a failed open has already returned without a
  // handle.
  RegCloseKey(key);
  return result;
}

}  // namespace com
