#ifndef PAVISK_FORMTEXT_H
#define PAVISK_FORMTEXT_H

// The per-language part of the library. The form code is compiled once;
// each language build links exactly one unit from lang/ that defines these
// functions. They are hidden so that every build resolves its own texts even
// when several builds share one process.
#define PAVISK_LOCAL __attribute__((visibility("hidden")))

namespace pavisk {

// Every text whose wording differs between the language builds.
enum class TextId : int {
  Library,
  AboutTitle,
  AboutVersion,
  AboutCopyright,
  About,
  Help,
  SettingsTitle,
  Seconds,
  SelfTimer,
  NoLimit,
  HourMark,
  MinuteMark,
  SecondMark,
  ImageSize,
  QualityHigh,
  QualityMedium,
  QualityLow,
  VideoQuality,
  Ok,
  Cancel,
  MirrorPreview,
  AutoEnhance,
  Flickerless,
  RecordingTime,
  Flicker50,
  Flicker60,
  Previous,
  Next,
  Restore,
  Done,
  Yes,
  No,
  GpsWelcome,
  GpsCaption,
  Off,
  On,
  Count
};

// This build's wording of a text, UTF-8.
PAVISK_LOCAL const char* formText(TextId id);

// The family that this build uses in place of the product families
// ("ZedUdir-Medium", "ZedUdir-Heavy", "Verdana"), or null to keep them.
PAVISK_LOCAL const char* replacementFamily();

}  // namespace pavisk

#endif
