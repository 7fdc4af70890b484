// libFuzzer target: any text as the "Result" of a Browse answer, taken the
// whole way a browse takes it: parsed into browse entries as the UPnP agent
// does, handed over as the agent's records, converted into the list's items
// by the item event for each media kind, and each item's title made the
// local file name of its download, which must keep to the local-name rules
// (no separator, no NUL, no "..", no leading dot, at most 255 bytes).
#include <win32/module.h>

#include <QString>

#include <cstdlib>
#include <string>

#include "BackgroundDownloadFile.h"
#include "BrowseAnswer.h"
#include "DidlItems.h"
#include "UPnPFileEvent.h"

namespace {

bool keepsTheLocalNameRules(const QString& name) {
  const QByteArray bytes = name.toUtf8();
  return !bytes.isEmpty() && bytes.size() <= 255 && !bytes.contains('/') && !bytes.contains('\0') &&
         !bytes.contains("..") && !bytes.startsWith('.');
}

void checkLocalNames(const UPnPFileInfo& info) {
  for (const char* extension : {".jpg", ""}) {
    if (!keepsTheLocalNameRules(
            BackgroundDownloadFile::LocalFileName(info.title, 0, QString::fromLatin1(extension))))
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The supported file types are read from the program's folder.
  win32::setProgramPathOverride(QStringLiteral(ZELO_FUZZ_PROGRAM_PATH));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The answer arrives as a C string: it ends at its first zero byte.
  const std::string didl(reinterpret_cast<const char*>(data), size);
  std::vector<YrlFakeEntry> entries;
  unsigned objects = 0;
  parseDidl(didl.c_str(), &entries, &objects);
  if (objects < entries.size()) std::abort();  // every entry is one of the objects
  BrowseAnswer answer(entries);
  for (MEDIA_ITEM_TYPE kind : {MEDIA_ITEM_VIDEO, MEDIA_ITEM_MUSIC, MEDIA_ITEM_IMAGE}) {
    UPnPFileEvent event(nullptr, int(objects), answer.items(), answer.count(), 0, nullptr, kind);
    for (const UPnPFileInfo* info : event.m_files) checkLocalNames(*info);
  }
  return 0;
}
