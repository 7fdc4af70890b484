/*
 * Holds the registry as two trees, machine and user, and stores them in one JSON file, with child
 * keys and values indexed by lower-case name while keeping the spelling they were created with.
 * read reloads the cached tree whenever the file's stat stamp changes. write takes the in-process
 * mutex and then an flock on a sidecar lock file, reloads, lets the caller change a copy, and
 * saves only when the caller reports success and a change. Saves replace the file as a whole, and
 * a file that failed to load is first renamed aside with a .bad suffix. m_lock guards the path,
 * tree, stamp and unreadable flag.
 */
#include "registrystore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace com {
namespace detail {

namespace {

// load accepts a file only when its format field equals this string and its version equals
// kVersion; anything else is treated as damaged.
const char kFormat[] = "zelo-registry";
const int kVersion = 1;

bool isStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// UTF-16 bytes up to the first terminator.
QString stringFromData(const QByteArray& data) {
  // An odd trailing byte is ignored because count rounds down.
  const auto* units = reinterpret_cast<const ushort*>(data.constData());
  const int count = data.size() / 2;
  int n = 0;
  while (n < count && units[n]) ++n;
  return QString::fromUtf16(units, n);
}

QByteArray dataFromString(const QString& text) {
  QByteArray data(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  // Two zero bytes end the UTF-16 text, so "ab" gives 6 bytes.
  data.append('\0').append('\0');
  return data;
}

QJsonObject nodeToJson(const RegNode& node) {
  QJsonArray values;
  for (const auto& entry : node.values) {
    const RegValue& v = entry.second;
    // The type is stored as a JSON number, which is why nodeFromJson requires isDouble.
    QJsonObject o{{"name", v.name}, {"type", static_cast<double>(v.type)}};
    // String types are written as readable text; every other type as base64 of the raw bytes.
    if (isStringType(v.type))
      o.insert("text", stringFromData(v.data));
    else
      o.insert("base64", QString::fromLatin1(v.data.toBase64()));
    values.append(o);
  }
  QJsonArray keys;
  for (const auto& entry : node.children) keys.append(nodeToJson(entry.second));
  return QJsonObject{{"name", node.name}, {"values", values}, {"keys", keys}};
}

// Returns false at the first node without a string name or value without a string name and numeric
// type; load then discards the whole file.
bool nodeFromJson(const QJsonObject& o, RegNode* node) {
  if (!o.value("name").isString()) return false;
  node->name = o.value("name").toString();
  for (const QJsonValue& item : o.value("values").toArray()) {
    const QJsonObject vo = item.toObject();
    if (!vo.value("name").isString() || !vo.value("type").isDouble()) return false;
    RegValue v;
    v.name = vo.value("name").toString();
    v.type = static_cast<DWORD>(vo.value("type").toDouble());
    // A string value without a "text" field becomes just the terminator.
    if (isStringType(v.type))
      v.data = dataFromString(vo.value("text").toString());
    else
      v.data = QByteArray::fromBase64(vo.value("base64").toString().toLatin1());
    // Entries whose names differ only in case collapse into one, the later entry kept.
    node->values[v.name.toLower()] = v;
  }
  for (const QJsonValue& item : o.value("keys").toArray()) {
    RegNode child;
    if (!item.isObject() || !nodeFromJson(item.toObject(), &child)) return false;
    node->children[child.name.toLower()] = std::move(child);
  }
  return true;
}

// Identity of the file on disk: device, inode, size and change time. A
// rename-replace always gives a new inode.
QByteArray fileStamp(const QString& path) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return QByteArray("absent");
  return QByteArray::number(static_cast<qulonglong>(st.st_dev)) + ':' +
         QByteArray::number(static_cast<qulonglong>(st.st_ino)) + ':' +
         QByteArray::number(static_cast<qlonglong>(st.st_size)) + ':' +
         QByteArray::number(static_cast<qlonglong>(st.st_ctim.tv_sec)) + '.' +
         QByteArray::number(static_cast<qlonglong>(st.st_ctim.tv_nsec));
}

// Holds an exclusive flock on "<file>.lock" for its lifetime.
class FileLock {
 public:
  explicit FileLock(const QString& path) {
    m_fd = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(),
                  O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // flock blocks until other processes release the lock and is retried when a signal interrupts
    // it.
    if (m_fd >= 0) {
      while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FileLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
  }
  bool ok() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

}  // namespace

RegNode* RegNode::child(const QString& childName) {
  // The lookup lower-cases the name, so children are found regardless of case.
  auto it = children.find(childName.toLower());
  return it == children.end() ? nullptr : &it->second;
}

const RegNode* RegNode::child(const QString& childName) const {
  auto it = children.find(childName.toLower());
  return it == children.end() ? nullptr : &it->second;
}

RegNode* RegNode::childOrCreate(const QString& childName, bool* created) {
  auto it = children.find(childName.toLower());
  if (it != children.end()) return &it->second;
  // The map key is lower-case while name keeps the caller's spelling, which RegEnumKeyExW reports
  // back.
  RegNode& node = children[childName.toLower()];
  node.name = childName;
  if (created) *created = true;
  return &node;
}

RegNode* RegNode::find(const QStringList& path) {
  RegNode* node = this;
  for (const QString& part : path) {
    node = node->child(part);
    if (!node) return nullptr;
  }
  return node;
}

const RegNode* RegNode::find(const QStringList& path) const {
  // find only reads, so the non-const walk is reused and its result returned as const.
  return const_cast<RegNode*>(this)->find(path);
}

// Never destroyed: a thread may still read the registry (a capture thread
// activating a filter, say) while the process ends through exit().
RegistryStore& RegistryStore::instance() {
  static RegistryStore* const store = new RegistryStore;
  return *store;
}

QString RegistryStore::defaultPath() const {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // Falls back to ~/.config when Qt reports no config location.
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/Zelo/registry.json");
}

QString RegistryStore::filePath() {
  QMutexLocker locker(&m_lock);
  // The default path is resolved lazily, on first use.
  if (m_path.isEmpty()) m_path = defaultPath();
  return m_path;
}

void RegistryStore::setFilePath(const QString& path) {
  QMutexLocker locker(&m_lock);
  m_path = path;
  m_stamp.clear();  // forces a reload
}

bool RegistryStore::load(RegTree* tree, bool* unreadable) {
  *tree = RegTree();
  *unreadable = false;
  QFile file(m_path);
  // A missing file is not an error: the registry starts empty and the first write creates the
  // file.
  if (!file.exists()) return true;
  if (!file.open(QIODevice::ReadOnly)) {
    // Setting *unreadable makes the next save move the file aside instead of overwriting it.
    qWarning("registry: cannot read %s; using an empty registry", qPrintable(m_path));
    *unreadable = true;
    return false;
  }
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  const QJsonObject root = doc.object();
  const bool ours = error.error == QJsonParseError::NoError && doc.isObject() &&
                    root.value("format").toString() == QLatin1String(kFormat) &&
                    root.value("version").toInt() == kVersion;
  // A missing root member reads as an empty object, which fails the name check, so a file lacking
  // either root is rejected.
  if (!ours || !nodeFromJson(root.value("HKEY_LOCAL_MACHINE").toObject(), &tree->machine) ||
      !nodeFromJson(root.value("HKEY_CURRENT_USER").toObject(), &tree->user)) {
    qWarning("registry: %s is damaged or not a registry file; ignoring it", qPrintable(m_path));
    *tree = RegTree();
    *unreadable = true;
    return false;
  }
  return true;
}

bool RegistryStore::save(const RegTree& tree) {
  QDir().mkpath(QFileInfo(m_path).absolutePath());
  // Any earlier .bad copy is removed first, so only the latest damaged file is kept.
  if (m_unreadable) {
    // Keep the damaged file for inspection instead of silently replacing it.
    QFile::remove(m_path + QStringLiteral(".bad"));
    QFile::rename(m_path, m_path + QStringLiteral(".bad"));
  }
  const QJsonObject root{{"format", QLatin1String(kFormat)},
                         {"version", kVersion},
                         {"HKEY_LOCAL_MACHINE", nodeToJson(tree.machine)},
                         {"HKEY_CURRENT_USER", nodeToJson(tree.user)}};
  // QSaveFile writes a temporary file and renames it over m_path on commit, so readers see the old
  // or the new file, never a partial one.
  QSaveFile file(m_path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
  if (!file.commit()) {
    qWarning("registry: cannot write %s: %s", qPrintable(m_path), qPrintable(file.errorString()));
    return false;
  }
  // Once a good file is written, later saves no longer move it aside.
  m_unreadable = false;
  return true;
}

void RegistryStore::reloadIfChanged() {
  if (m_path.isEmpty()) m_path = defaultPath();
  // Example: a save by another process replaces the file, so the stamp differs and the tree is
  // reloaded; an unchanged file costs only one stat.
  const QByteArray stamp = fileStamp(m_path);
  if (stamp == m_stamp) return;
  load(&m_tree, &m_unreadable);
  // The stamp is recorded even when load failed, so a damaged file is not parsed again on every
  // call.
  m_stamp = stamp;
}

void RegistryStore::read(const std::function<void(const RegTree&)>& fn) {
  QMutexLocker locker(&m_lock);
  reloadIfChanged();
  // fn runs under m_lock, so it must not call back into the store.
  fn(m_tree);
}

LONG RegistryStore::write(const std::function<LONG(RegTree&, bool*)>& fn) {
  QMutexLocker locker(&m_lock);
  if (m_path.isEmpty()) m_path = defaultPath();
  QDir().mkpath(QFileInfo(m_path).absolutePath());
  // The flock orders writers across processes; m_lock alone only covers threads of this one.
  FileLock fileLock(m_path);
  if (!fileLock.ok()) return ERROR_CANTWRITE;
  // Reloading after taking the flock brings in writes other processes finished while this one
  // waited.
  reloadIfChanged();
  // fn works on a copy, so a failing fn or a failed save leaves the cached tree as it was.
  RegTree tree = m_tree;
  bool changed = false;
  const LONG result = fn(tree, &changed);
  // A failure from fn is passed through unchanged, and an unchanged tree is not saved.
  if (result != ERROR_SUCCESS || !changed) return result;
  if (!save(tree)) return ERROR_CANTWRITE;
  m_tree = std::move(tree);
  // Restamping after this process's own save keeps the next read from reloading the file just
  // written.
  m_stamp = fileStamp(m_path);
  return ERROR_SUCCESS;
}

}  // namespace detail
}  // namespace com
