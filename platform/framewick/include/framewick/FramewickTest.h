// Test hooks exported by the engine stand-in only (looked up by name like
// the entry points). They change process-wide engine state.
#pragma once

extern "C" {
// Replaces the device configuration with a JSON object (UTF-8); null or ""
// restores the default. Keys, all optional:
//   "cameras": [{"name": text, "moniker": text, "sizes": [[w, h], ...]}],
//   "audioDevices": count of synthetic audio devices,
//   "realAudio": false to skip the machine's sound devices,
//   "v4l2": false to skip real cameras, "v4l2Root": folder of video nodes,
//   "listSyntheticWithReal": whether synthetic cameras stay listed beside real ones,
//   "v4l2Devices": [{"name": text, "bus": V4L2 bus information, "removable":
//       the USB port's word ("fixed", "removable"), "sizes": [[w, h], ...]}]:
//       real cameras as a scan would report them, in place of the scan,
//   "flipPlugin": library that the flip interface uses instead of "NIMFLIPDLL.dll".
// Returns 0, or 1 for text that is not a JSON object.
typedef int (*FramewickTestConfigureFn)(const char* json);
// Marks the device with this engine ordinal lost: it leaves the device list,
// its open objects stop streaming and report event 1. Returns 0, 1 when no
// such device exists.
typedef int (*FramewickTestSimulateLossFn)(int deviceNumber);
// Unplugs the audio device at this index of the enumeration: it leaves the
// list and a recording that uses it ends as failed. Returns 0, 1 when no
// such device exists.
typedef int (*FramewickTestSimulateAudioLossFn)(int index);
// Copies the command log (one line per call: "<code> <status>", plus lines
// for interface calls) into buffer, NUL-terminated and truncated to
// capacity; returns the length of the whole log.
typedef int (*FramewickTestCommandLogFn)(char* buffer, int capacity);
typedef void (*FramewickTestClearLogFn)();
// Makes every later call of the command answer status (0 clears the rule).
typedef void (*FramewickTestFailCommandFn)(int code, int status);
}

#define FRAMEWICK_TEST_CONFIGURE "FramewickTestConfigure"
#define FRAMEWICK_TEST_SIMULATE_LOSS "FramewickTestSimulateLoss"
#define FRAMEWICK_TEST_SIMULATE_AUDIO_LOSS "FramewickTestSimulateAudioLoss"
#define FRAMEWICK_TEST_COMMAND_LOG "FramewickTestCommandLog"
#define FRAMEWICK_TEST_CLEAR_LOG "FramewickTestClearLog"
#define FRAMEWICK_TEST_FAIL_COMMAND "FramewickTestFailCommand"
