// Ids of the camera program's texts in its string file ("UI/Camera.xml" in
// each language folder), read with GetStringById. The ids are the file's
// "Value" attributes: every language's file uses the same ones, so they never
// change.
#pragma once

enum CameraTextId : int {
  kGpsTaggingText = 4,    // "GPS tagging: "
  kOnText = 5,            // "On"
  kOffText = 6,           // "Off"
  kSelfTimerText = 7,     // "Self-timer: "
  kQualityHighText = 11,  // record quality names
  kQualityMediumText = 12,
  kQualityLowText = 13,
  kLowDiskSpaceText = 15,      // %1: the free space needed, in MB
  kGigabytesFreeText = 16,     // %1 GB free
  kMegabytesFreeText = 17,     // %1 MB free
  kKilobytesFreeText = 18,     // %1 KB free
  kRecordTimeLeftText = 19,    // "Recording time left: "
  kProgramTitleText = 20,      // title of the program's windows and message boxes
  kPhotosLeftText = 21,        // %1: photos that still fit on the disk
  kClockText = 22,             // %1:%2:%3, hours, minutes, seconds
  kNoHelpMatchText = 88,       // a help search that found no page
  kNoCameraText = 89,          // no camera could be opened
  kStopRecordingText = 90,     // question before closing while recording
  kCopyrightText = 91,         // the About panel's copyright line
  kVersionText = 92,           // %1: the program's version
  kPhotoNotSavedText = 93,     // a photo that could not be written
  kVideoNotSavedText = 94,     // a recording that could not be written
  kSettingsNotSavedText = 95,  // the settings file could not be written
  kRecordingStoppedText = 96,  // a recording ended by an error, kept as far as it got
};
