/*
 * Runs registration scripts. A script is split into tokens, parsed into roots holding nested keys
 * with default and named values, and only then applied, so a syntax error writes nothing.
 * Registering creates keys and writes values in script order. Unregistering walks the same tree
 * depth first, removes the listed values and deletes keys left without subkeys. Replacements named
 * %NAME% are looked up case-insensitively during parsing.
 */
#include "com/registrar.h"

#include "com/hresult.h"
#include "com/registry.h"

#include <win32/wstring.h>

#include <QHash>
#include <QList>

namespace com {

namespace {

// NoRemove keeps the key on unregistering. ForceRemove wipes and recreates it on registering and
// wipes it on unregistering. Delete only wipes it on registering.
enum class KeyFlag { None, NoRemove, ForceRemove, Delete };

struct ScriptValue {
  QString name;  // empty: the default value
  DWORD type = REG_SZ;
  QByteArray data;
};

struct ScriptKey {
  QString name;
  KeyFlag flag = KeyFlag::None;
  bool hasDefault = false;
  ScriptValue defaultValue;
  QList<ScriptValue> values;
  QList<ScriptKey> children;
};

struct ScriptRoot {
  HKEY root;
  QList<ScriptKey> keys;
};

struct Token {
  QString text;
  bool quoted = false;
  // For a quoted token, this is the line where the closing quote was found.
  int line = 1;
};

bool isSpecial(QChar c) {
  return c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char('=');
}

bool isPunctuation(const Token& t) {
  return !t.quoted && t.text.size() == 1 && isSpecial(t.text.at(0));
}

QByteArray stringData(const QString& text) {
  // UTF-16 code units plus a two-byte terminator, as REG_SZ data.
  QByteArray data(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  return data.append('\0').append('\0');
}

// Splits a script into tokens; false with *error on an unterminated quote.
bool tokenize(const QString& script, QList<Token>* tokens, QString* error) {
  int line = 1;
  for (int i = 0; i < script.size();) {
    const QChar c = script.at(i);
    if (c == QLatin1Char('\n')) ++line;
    if (c.isSpace()) {
      ++i;
    } else if (c == QLatin1Char('{') && i + 1 < script.size() && !script.at(i + 1).isSpace() &&
               script.at(i + 1) != QLatin1Char('}')) {
      // An unquoted braced name such as a class id: up to a blank, '=' or quote.
      int j = i;
      while (j < script.size() && !script.at(j).isSpace() && script.at(j) != QLatin1Char('=') &&
             script.at(j) != QLatin1Char('\''))
        ++j;
      // The token keeps both braces and stays unquoted, so a following '=' or blank ends it; '{ '
      // and '{}' fall through to punctuation instead.
      tokens->append({script.mid(i, j - i), false, line});
      i = j;
    } else if (isSpecial(c)) {
      tokens->append({QString(c), false, line});
      ++i;
    } else if (c == QLatin1Char('\'')) {
      QString text;
      int j = i + 1;
      for (;; ++j) {
        if (j >= script.size()) {
          *error = QStringLiteral("line %1: unterminated quoted text").arg(line);
          return false;
        }
        if (script.at(j) != QLatin1Char('\'')) {
          if (script.at(j) == QLatin1Char('\n')) ++line;
          text.append(script.at(j));
        } else if (j + 1 < script.size() && script.at(j + 1) == QLatin1Char('\'')) {
          // Two quotes in a row stand for one literal quote inside the text.
          text.append(QLatin1Char('\''));
          ++j;
        } else {
          break;
        }
      }
      tokens->append({text, true, line});
      i = j + 1;
    } else {
      int j = i;
      // A bare word runs up to a blank, a brace, '=' or a quote, so "val=" splits into val and =.
      while (j < script.size() && !script.at(j).isSpace() && !isSpecial(script.at(j)) &&
             script.at(j) != QLatin1Char('\''))
        ++j;
      tokens->append({script.mid(i, j - i), false, line});
      i = j;
    }
  }
  return true;
}

class Parser {
 public:
  // Keeps references to the tokens and replacements, which must outlive the parser.
  Parser(const QList<Token>& tokens, const QHash<QString, QString>& replacements)
    : m_tokens(tokens), m_replacements(replacements) {}

  bool parse(QList<ScriptRoot>* roots) {
    while (!atEnd()) {
      ScriptRoot root;
      const Token name = next();
      if (!rootKey(name.text, &root.root)) return fail(name, "unknown root key");
      if (!expect("{") || !parseKeys(&root.keys)) return false;
      roots->append(root);
    }
    return true;
  }

  QString error() const { return m_error; }

 private:
  bool atEnd() const { return m_pos >= m_tokens.size(); }
  // Past the end it returns an empty unquoted token on the last line, which the checks reject and
  // fail can still place.
  Token next() { return atEnd() ? Token{QString(), false, lastLine()} : m_tokens.at(m_pos++); }
  int lastLine() const { return m_tokens.isEmpty() ? 1 : m_tokens.last().line; }
  bool peekIs(const char* text) const {
    return !atEnd() && !m_tokens.at(m_pos).quoted && m_tokens.at(m_pos).text == QLatin1String(text);
  }
  bool fail(const Token& at, const char* what) {
    // Only the first failure is kept, so the message points at the cause, not at callers
    // unwinding.
    if (m_error.isEmpty())
      m_error =
          QStringLiteral("line %1: %2 near '%3'").arg(at.line).arg(QLatin1String(what), at.text);
    return false;
  }
  bool expect(const char* text) {
    const Token t = next();
    if (t.quoted || t.text != QLatin1String(text)) return fail(t, "syntax error");
    return true;
  }

  static bool rootKey(const QString& name, HKEY* root) {
    const QString n = name.toUpper();
    if (n == QLatin1String("HKCR") || n == QLatin1String("HKEY_CLASSES_ROOT"))
      *root = HKEY_CLASSES_ROOT;
    else if (n == QLatin1String("HKCU") || n == QLatin1String("HKEY_CURRENT_USER"))
      *root = HKEY_CURRENT_USER;
    else if (n == QLatin1String("HKLM") || n == QLatin1String("HKEY_LOCAL_MACHINE"))
      *root = HKEY_LOCAL_MACHINE;
    else
      return false;
    return true;
  }

  // Applies %NAME% replacements; false for an unknown name.
  bool substitute(const Token& token, QString* out) {
    QString result;
    const QString& text = token.text;
    for (int i = 0; i < text.size(); ++i) {
      if (text.at(i) != QLatin1Char('%')) {
        result.append(text.at(i));
        continue;
      }
      const int end = text.indexOf(QLatin1Char('%'), i + 1);
      if (end < 0) return fail(token, "unmatched %");
      const QString name = text.mid(i + 1, end - i - 1);
      if (name.isEmpty()) {
        // An empty name, as in "%%", gives one literal percent sign.
        result.append(QLatin1Char('%'));
      } else {
        // Replacement names are stored upper-case, so %module% and %MODULE% match alike; for
        // example, 'lib %MODULE%' with MODULE mapped to x.so gives 'lib x.so'.
        auto it = m_replacements.constFind(name.toUpper());
        if (it == m_replacements.constEnd()) return fail(token, "unknown replacement");
        result.append(it.value());
      }
      i = end;
    }
    *out = result;
    return true;
  }

  bool name(QString* out) {
    const Token t = next();
    // A quoted name may be empty, which as a value name means the default value.
    if (!t.quoted && (t.text.isEmpty() || isPunctuation(t))) return fail(t, "missing name");
    return substitute(t, out);
  }

  bool typedValue(ScriptValue* value) {
    const Token type = next();
    const QString kind = type.text.toLower();
    QString text;
    const Token data = next();
    if (!data.quoted && (data.text.isEmpty() || isPunctuation(data)))
      return fail(data, "missing value");
    if (!substitute(data, &text)) return false;
    // The data token is checked before the type, so a quoted type word is reported only once the
    // data has parsed.
    if (type.quoted) return fail(type, "missing value type");
    if (kind == QLatin1String("s")) {
      value->type = REG_SZ;
      value->data = stringData(text);
    } else if (kind == QLatin1String("d")) {
      bool ok = false;
      // '0x' selects base 16, else base 10: '0x1F' and '31' both give 31, and anything that does
      // not fit a DWORD fails.
      const DWORD number = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                               ? text.mid(2).toUInt(&ok, 16)
                               : text.toUInt(&ok, 10);
      if (!ok) return fail(data, "bad number");
      value->type = REG_DWORD;
      value->data = QByteArray(reinterpret_cast<const char*>(&number), sizeof(number));
    } else if (kind == QLatin1String("b")) {
      if (text.size() % 2) return fail(data, "bad binary text");
      value->type = REG_BINARY;
      value->data = QByteArray::fromHex(text.toLatin1());
      // The decoded bytes must number exactly half the characters; otherwise the text is refused.
      if (value->data.size() * 2 != text.size()) return fail(data, "bad binary text");
    } else {
      return fail(type, "unknown value type");
    }
    return true;
  }

  // Parses items up to and including the closing brace.
  bool parseKeys(QList<ScriptKey>* keys) {
    for (;;) {
      // Input ending inside a block fails with 'missing }' at the last line.
      if (atEnd()) return fail(next(), "missing }");
      if (peekIs("}")) {
        next();
        return true;
      }
      // A named value belongs inside a key's braces, never directly under a root.
      if (peekIs("val") || peekIs("Val") || peekIs("VAL")) {
        return fail(next(), "named value outside a key");
      }
      ScriptKey key;
      if (!parseKey(&key)) return false;
      keys->append(key);
    }
  }

  bool parseKey(ScriptKey* key) {
    // A leading flag word counts only when unquoted; a quoted 'Delete' is an ordinary key name.
    const QString flagText = atEnd() ? QString() : m_tokens.at(m_pos).text.toLower();
    const bool flagQuoted = !atEnd() && m_tokens.at(m_pos).quoted;
    if (!flagQuoted && flagText == QLatin1String("noremove"))
      key->flag = KeyFlag::NoRemove;
    else if (!flagQuoted && flagText == QLatin1String("forceremove"))
      key->flag = KeyFlag::ForceRemove;
    else if (!flagQuoted && flagText == QLatin1String("delete"))
      key->flag = KeyFlag::Delete;
    if (key->flag != KeyFlag::None) next();
    if (!name(&key->name)) return false;
    if (peekIs("=")) {
      next();
      key->hasDefault = true;
      if (!typedValue(&key->defaultValue)) return false;
    }
    // A key without braces has no named values or subkeys of its own.
    if (!peekIs("{")) return true;
    next();
    for (;;) {
      if (atEnd()) return fail(next(), "missing }");
      if (peekIs("}")) {
        next();
        return true;
      }
      // Inside braces, an unquoted val in any case starts a named value; anything else is a nested
      // key, parsed recursively.
      if (!m_tokens.at(m_pos).quoted && m_tokens.at(m_pos).text.toLower() == QLatin1String("val")) {
        next();
        ScriptValue value;
        if (!name(&value.name) || !expect("=") || !typedValue(&value)) return false;
        key->values.append(value);
      } else {
        ScriptKey child;
        if (!parseKey(&child)) return false;
        key->children.append(child);
      }
    }
  }

  const QList<Token>& m_tokens;
  const QHash<QString, QString>& m_replacements;
  int m_pos = 0;
  QString m_error;
};

LONG setValue(HKEY key, const ScriptValue& value) {
  // An empty value name becomes a null name, which writes the key's default value.
  return RegSetValueExW(key, value.name.isEmpty() ? nullptr : win32::wptr(value.name), 0,
                        value.type, reinterpret_cast<const BYTE*>(value.data.constData()),
                        static_cast<DWORD>(value.data.size()));
}

LONG deleteTreeIfPresent(HKEY parent, const QString& name) {
  const LONG status = RegDeleteTreeW(parent, win32::wptr(name));
  // Deleting what is not there counts as done.
  return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

LONG registerKeys(HKEY parent, const QList<ScriptKey>& keys) {
  for (const ScriptKey& k : keys) {
    // Delete and ForceRemove both start by wiping the whole subtree; Delete stops there, while
    // ForceRemove goes on to rebuild the key from the script.
    if (k.flag == KeyFlag::Delete || k.flag == KeyFlag::ForceRemove) {
      const LONG status = deleteTreeIfPresent(parent, k.name);
      if (status != ERROR_SUCCESS) return status;
      if (k.flag == KeyFlag::Delete) continue;
    }
    HKEY key = nullptr;
    // Creates or opens the key, so registering twice rewrites the same values.
    LONG status = RegCreateKeyExW(parent, win32::wptr(k.name), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return status;
    if (k.hasDefault) status = setValue(key, k.defaultValue);
    for (int i = 0; status == ERROR_SUCCESS && i < k.values.size(); ++i)
      status = setValue(key, k.values.at(i));
    if (status == ERROR_SUCCESS) status = registerKeys(key, k.children);
    // The key is closed before any error returns; keys written earlier in the script stay in
    // place.
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return status;
  }
  return ERROR_SUCCESS;
}

bool hasSubkeys(HKEY key) {
  WCHAR name[2];
  // A two-character buffer is enough: ERROR_MORE_DATA still proves that a subkey at index 0
  // exists, just with a longer name.
  DWORD size = 2;
  const LONG status = RegEnumKeyExW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr);
  return status == ERROR_SUCCESS || status == ERROR_MORE_DATA;
}

LONG unregisterKeys(HKEY parent, const QList<ScriptKey>& keys) {
  for (const ScriptKey& k : keys) {
    // Delete keys were only removals at registration, so there is nothing to undo.
    if (k.flag == KeyFlag::Delete) continue;
    if (k.flag == KeyFlag::ForceRemove) {
      const LONG status = deleteTreeIfPresent(parent, k.name);
      if (status != ERROR_SUCCESS) return status;
      continue;
    }
    HKEY key = nullptr;
    // Opens rather than creates, so unregistering never adds keys.
    if (RegOpenKeyExW(parent, win32::wptr(k.name), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
      continue;  // nothing of ours left here
    // Children go first, so a key emptied by their removal can itself be deleted below.
    LONG status = unregisterKeys(key, k.children);
    for (const ScriptValue& v : k.values)
      RegDeleteValueW(key, v.name.isEmpty() ? nullptr : win32::wptr(v.name));
    // Subkeys left over, whether from others or from NoRemove children, keep the key in place.
    const bool removable = k.flag != KeyFlag::NoRemove && !hasSubkeys(key);
    RegCloseKey(key);
    // The key is closed before a child failure is passed up.
    if (status != ERROR_SUCCESS) return status;
    if (removable) {
      status = RegDeleteKeyW(parent, win32::wptr(k.name));
      if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return status;
    }
  }
  return ERROR_SUCCESS;
}

}  // namespace

class Registrar::Private {
 public:
  QHash<QString, QString> replacements;  // by upper-case name
  QString lastError;

  bool parse(const QString& script, QList<ScriptRoot>* roots) {
    // Each parse starts with a fresh error, so lastError describes only the latest script.
    lastError.clear();
    QList<Token> tokens;
    if (!tokenize(script, &tokens, &lastError)) return false;
    Parser parser(tokens, replacements);
    if (parser.parse(roots)) return true;
    lastError = parser.error();
    return false;
  }
};

Registrar::Registrar() : d(new Private) {}

Registrar::~Registrar() = default;

void Registrar::addReplacement(const QString& name, const QString& value) {
  // Stored upper-case; adding a name again in any case replaces its value.
  d->replacements.insert(name.toUpper(), value);
}

void Registrar::clearReplacements() { d->replacements.clear(); }

QString Registrar::lastError() const { return d->lastError; }

HRESULT Registrar::registerScript(const QString& script) {
  QList<ScriptRoot> roots;
  // Parsing completes before any write, so a malformed script changes nothing and reports
  // DISP_E_EXCEPTION, with the message kept in lastError.
  if (!d->parse(script, &roots)) {
    qWarning("registrar: %s", qPrintable(d->lastError));
    return DISP_E_EXCEPTION;
  }
  for (const ScriptRoot& root : roots) {
    const LONG status = registerKeys(root.root, root.keys);
    // Registry errors map through HRESULT_FROM_WIN32, and later roots are not attempted.
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
  }
  return S_OK;
}

HRESULT Registrar::unregisterScript(const QString& script) {
  QList<ScriptRoot> roots;
  if (!d->parse(script, &roots)) {
    qWarning("registrar: %s", qPrintable(d->lastError));
    return DISP_E_EXCEPTION;
  }
  for (const ScriptRoot& root : roots) {
    // Root keys themselves are never removed.
    QList<ScriptKey> keys = root.keys;
    const LONG status = unregisterKeys(root.root, keys);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
  }
  return S_OK;
}

}  // namespace com
