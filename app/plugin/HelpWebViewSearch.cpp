// The full-text search of the help pane.
#include "HelpWebView.h"

#include "StringIds.h"
#include "StringTable.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QDir>
#include <QFile>
#include <QRegExp>
#include <QTextCodec>
#include <QTextStream>

#include <time.h>

namespace {

const char* const kHitStart = "<b style=\"background-color: rgb(160, 255, 255);\">";
const char* const kHitEnd = "</b>";
const char* const kAnchorName = "MM";
// Characters that may stand right before or after a whole word.
const char* const kWordDelimiters =
    "\\-,\\.\\?:;'\"!`\\(\\)\\[\\]\\{\\}\\\\/\\s\\*\\+&\\^%\\$#@~\\|";

// "-", ".", "?", "*", "+", "^" and "$" stand for themselves; every other
// character keeps its meaning in the expression built from the text.
QString EscapeSearchText(QString text) {
  const QRegExp special(QStringLiteral("[\\-\\.\\?\\*\\+\\^\\$]"));
  int pos = 0;
  while ((pos = special.indexIn(text, pos)) >= 0) {
    text.insert(pos, QLatin1Char('\\'));
    pos += 2;
  }
  return text;
}

void UseCharset(QTextStream& stream, const QString& charset) {
  if (QTextCodec* codec = QTextCodec::codecForName(charset.toLatin1())) stream.setCodec(codec);
}

HelpFolderNames NamesIn(const QDir& dir) {
  HelpFolderNames names;
  for (const QString& file : dir.entryList(QDir::Files, QDir::Unsorted))
    names.files.insert(file.toCaseFolded());
  for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted))
    names.folders.insert(sub.toCaseFolded());
  return names;
}

// The length of the folder entry named at text[at] ("name\"" for a file,
// "name/" or "name\\" for a sub-folder), or 0 when it names none.
int NamedEntryLength(const QString& text, int at, const HelpFolderNames& names) {
  int end = at;
  while (end < text.size() && text[end] != QLatin1Char('"') && text[end] != QLatin1Char('/') &&
         text[end] != QLatin1Char('\\'))
    ++end;
  if (end == at || end == text.size()) return 0;
  const QSet<QString>& named = text[end] == QLatin1Char('"') ? names.files : names.folders;
  return named.contains(text.mid(at, end - at).toCaseFolded()) ? end - at : 0;
}

// The search text is an expression of the user's: one like
// "((\\w{0,30}){0,30}){0,30}QQ" would backtrack for hours. Each match gets a
// step budget and each page a budget of processor time; a page that runs
// out of either counts as no hit. The time is the thread's own: on a busy
// machine wall time runs on while the search waits for a processor, and
// real hits were lost. A page needs about 10 ms (under a sanitizer); the
// budget leaves room for a crowded machine, where the same work costs
// several times the processor time (shared caches and cores, page faults).
const uint32_t kStepsPerMatch = 100000;
const qint64 kCpuMillisecondsPerPage = 250;

// Processor time the calling thread has used.
class ThreadCpuClock {
 public:
  ThreadCpuClock() : m_start(Now()) {}
  bool HasExpired(qint64 milliseconds) const { return Now() - m_start >= milliseconds * 1000000; }

 private:
  static qint64 Now() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
  }
  qint64 m_start;
};

// A case-insensitive expression over UTF-16 text, matched with a budget.
class BudgetedPattern {
 public:
  enum Outcome { Match, NoMatch, OutOfBudget };

  explicit BudgetedPattern(const QString& pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    m_code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()),
                      PCRE2_CASELESS | PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
    if (!m_code) return;
    m_context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(m_context, kStepsPerMatch);
    m_data = pcre2_match_data_create_from_pattern(m_code, nullptr);
  }
  ~BudgetedPattern() {
    pcre2_match_data_free(m_data);
    pcre2_match_context_free(m_context);
    pcre2_code_free(m_code);
  }
  BudgetedPattern(const BudgetedPattern&) = delete;
  BudgetedPattern& operator=(const BudgetedPattern&) = delete;

  bool IsValid() const { return m_code && m_context && m_data; }

  Outcome MatchFrom(const QString& text, int from) {
    const int result = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(text.utf16()),
                                   PCRE2_SIZE(text.size()), PCRE2_SIZE(from), 0, m_data, m_context);
    if (result == PCRE2_ERROR_NOMATCH) return NoMatch;
    return result > 0 ? Match : OutOfBudget;
  }
  // Start of the group's text in the last match, -1 when it took no part.
  int Start(int group) const {
    if (group >= int(pcre2_get_ovector_count(m_data))) return -1;
    const PCRE2_SIZE start = pcre2_get_ovector_pointer(m_data)[2 * group];
    return start == PCRE2_UNSET ? -1 : int(start);
  }
  int Length() const {
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(m_data);
    return int(vector[1] - vector[0]);
  }

 private:
  pcre2_code* m_code = nullptr;
  pcre2_match_context* m_context = nullptr;
  pcre2_match_data* m_data = nullptr;
};

bool StartsWith(const QString& text, int at, const char* what) {
  return text.midRef(at, int(qstrlen(what))).compare(QLatin1String(what), Qt::CaseInsensitive) == 0;
}

}  // namespace

void HelpWebView::DoSearch(QString text) {
  if (text.isEmpty()) return;
  ++m_searchCount;
  text = EscapeSearchText(text);
  text.remove(QRegExp(QStringLiteral("<|>")));
  if (text.isEmpty()) return;
  // Without the private folder there is nowhere safe to write the pages.
  if (TempFolder().isEmpty()) return;
  QList<HelpSearchResult> results;
  for (const QString& folder : m_helpFolders) SearchHelpFolder(folder, text, results);
  const QString path =
      QDir(TempFolder()).filePath(QStringLiteral("Result.%1").arg(m_searchCount) + m_tempSuffix);
  if (WriteResultPage(path, results)) ShowAddress(FileAddress(path));
}

bool HelpWebView::SearchHelpFolder(const QString& folder, const QString& text,
                                   QList<HelpSearchResult>& results) {
  const QDir dir(folder);
  const QStringList pages =
      dir.entryList(QStringList(QStringLiteral("*.html")), QDir::Files, QDir::Name);
  const HelpFolderNames names = NamesIn(dir);
  for (const QString& page : pages) {
    HelpSearchResult result;
    if (SearchHelpFile(dir.absolutePath(), names, page, text, result, m_wordMatch))
      results.append(result);
  }
  return !results.isEmpty();
}

bool HelpWebView::SearchHelpFile(const QString& folder, const HelpFolderNames& names,
                                 const QString& fileName, const QString& text,
                                 HelpSearchResult& result, bool wordMatch) {
  QFile file(QDir(folder).filePath(fileName));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  QTextStream in(&file);
  UseCharset(in, m_charset);
  QString page = in.readAll();
  file.close();

  QRegExp title(QStringLiteral("<title>(.*)</title>"), Qt::CaseInsensitive);
  int pos = title.indexIn(page);
  if (pos < 0) return false;
  result.title = title.cap(1);
  pos += title.matchedLength();
  const QRegExp bodyTag(QStringLiteral("<body"), Qt::CaseInsensitive);
  pos = bodyTag.indexIn(page, pos);
  if (pos < 0) return false;
  pos = page.indexOf(QLatin1Char('>'), pos + bodyTag.matchedLength());
  if (pos < 0) return false;
  if (!wordMatch) ++pos;  // in word mode the ">" may stand before a word

  const QString delimiters = QString::fromLatin1(kWordDelimiters);
  const QString key = wordMatch ? QStringLiteral("[>") + delimiters + QStringLiteral("]") + text +
                                      QStringLiteral("[<") + delimiters + QStringLiteral("]")
                                : text;
  BudgetedPattern pattern(QStringLiteral("(<)|(&[a-z]+;)|(") + key + QStringLiteral(")"));
  if (!pattern.IsValid()) return false;
  const ThreadCpuClock clock;
  // A hit needs at least one character of its own (plus the two delimiters
  // in word mode); a shorter match (a pattern that matches the empty
  // string) is no hit.
  const int shortestHit = wordMatch ? 3 : 1;
  bool found = false;
  forever {
    if (clock.HasExpired(kCpuMillisecondsPerPage)) return false;
    const BudgetedPattern::Outcome outcome = pattern.MatchFrom(page, pos);
    if (outcome == BudgetedPattern::OutOfBudget) return false;
    if (outcome == BudgetedPattern::NoMatch) break;
    const int at = pattern.Start(0);
    const int length = pattern.Length();
    if (pattern.Start(1) == at) {
      if (StartsWith(page, at, "</body")) break;
      if (StartsWith(page, at, "<script")) {
        const int end = page.indexOf(QStringLiteral("</script"), at);
        if (end < 0) break;
        pos = end + 8;
        continue;
      }
      const int close = page.indexOf(QLatin1Char('>'), at);
      if (close < 0) break;
      pos = wordMatch ? close : close + 1;
      continue;
    }
    if (pattern.Start(2) == at) {
      pos = at + length - (wordMatch ? 1 : 0);
      continue;
    }
    if (length < shortestHit) {
      pos = at + 1;
      continue;
    }
    QString startTag = QString::fromLatin1(kHitStart);
    QString endTag = QString::fromLatin1(kHitEnd);
    if (!found) {
      startTag += QStringLiteral("<a name=\"%1\">").arg(QLatin1String(kAnchorName));
      endTag.prepend(QStringLiteral("</a>"));
      found = true;
    }
    pos = wordMatch ? at + 1 : at;
    page.insert(pos, startTag);
    pos += startTag.length() + (wordMatch ? length - 2 : length);
    page.insert(pos, endTag);
    pos += endTag.length();
  }
  if (!found) return false;

  RewriteLinks(folder, names, page);
  const int dot = fileName.lastIndexOf(QLatin1Char('.'));
  const QString copyName = (dot >= 0 ? fileName.left(dot) : fileName) +
                           QStringLiteral(".%1").arg(m_searchCount) + m_tempSuffix;
  const QString tempFolder = TempFolder();
  if (tempFolder.isEmpty()) return false;
  const QString copyPath = QDir(tempFolder).filePath(copyName);
  QFile copy(copyPath);
  if (!copy.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) return false;
  QTextStream out(&copy);
  UseCharset(out, m_charset);
  out << page;
  out.flush();
  copy.close();
  result.found = true;
  result.address = FileAddress(copyPath) + QLatin1Char('#') + QLatin1String(kAnchorName);
  return true;
}

// The copy lives in another folder: relative references (after "=" and a
// quote) to the help folder's files and sub-folders are made absolute. The
// folder is listed once per search: a pattern of every name, made and run
// per page, took seconds over a few hundred pages.
void HelpWebView::RewriteLinks(const QString& folder, const HelpFolderNames& names,
                               QString& pageText) {
  if (names.files.isEmpty() && names.folders.isEmpty()) return;
  QString base = FileAddress(QDir(folder).absolutePath());
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  const QRegExp reference(QStringLiteral("=\\s*\""));
  int pos = 0;
  int at = 0;
  while ((at = reference.indexIn(pageText, pos)) >= 0) {
    const int name = at + reference.matchedLength();
    const int length = NamedEntryLength(pageText, name, names);
    if (length > 0) pageText.insert(name, base);
    pos = name + (length > 0 ? base.length() + length : 0);
  }
}

bool HelpWebView::WriteResultPage(const QString& path, const QList<HelpSearchResult>& results) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) return false;
  QTextStream out(&file);
  UseCharset(out, m_charset);
  const QString startFolder = m_startPage.left(m_startPage.lastIndexOf(QLatin1Char('/')) + 1);
  QStringList lines;
  lines << QStringLiteral(
               "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
               "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">")
        << QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\">")
        << QStringLiteral("<head>")
        << QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=") +
               m_charset + QStringLiteral("\" />")
        << QStringLiteral("<link href=\"") + FileAddress(startFolder) +
               QStringLiteral("Orv_Help.css\" rel=\"stylesheet\" type=\"text/css\">")
        << QStringLiteral("<title>Help Search Result</title>")
        << QStringLiteral("<style type=\"text/css\">") << QStringLiteral("<!-- ")
        << QStringLiteral("body {") << QStringLiteral("  margin-right: 20px;")
        << QStringLiteral("  margin-top: 10px;") << QStringLiteral("  margin-bottom: 5px;")
        << QStringLiteral("  background-color: #d9d9d9;") << QStringLiteral("}")
        << QStringLiteral("-->") << QStringLiteral("</style>") << QStringLiteral("</head>")
        << QStringLiteral("<body>");
  if (results.isEmpty()) {
    lines << QStringLiteral("<p class=\"bodyText\">") + GetStringById(kNoHelpMatchText) +
                 QStringLiteral("</p>");
  } else {
    for (const HelpSearchResult& result : results)
      lines << QStringLiteral("<p class=\"bodyText\"><strong><a href=\"") + result.address +
                   QStringLiteral("\" class=\"aHyperlink1\">") + result.title +
                   QStringLiteral("</a></strong></p>");
  }
  lines << QStringLiteral("</body>") << QStringLiteral("</html>");
  out << lines.join(QLatin1Char('\n'));
  out.flush();
  file.close();
  return true;
}
