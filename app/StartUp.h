// Start-up helpers of the camera program: the hand-over of a second start
// to the running instance and the outside platform libraries.
#pragma once

#include <windows.h>

#include <QString>

// Finds the running page window (class "QWidget", title string 20), raises
// it and sends it the arguments.
void ForwardToRunningInstance(int argc, char** argv);
// The arguments after the program joined by "|"; sent with WM_COPYDATA
// (only with two or more arguments).
QString CommandLineText(int argc, char** argv);
void SendCommandLine(int argc, char** argv, HWND window);
void ForceForegroundWindow(HWND window);

// The outside imaging, Ombrix and Harlop libraries, loaded by name; each
// one missing is skipped. Results are not looked at.
void InitPlatformLibraries();
void UninitPlatformLibraries();

// SIGTERM, SIGHUP and SIGINT end the program by its normal road: the
// handler only writes to a pipe, which the event loop reads and answers by
// quitting, so main deletes the page, which stops a running recording as
// its stop button does. A signal that comes before the event loop runs is
// answered as soon as it does.
void InstallTerminationSignals();

// The display library ends the program when its display goes away (Qt's
// platform plug-in, or its handler of Xlib's I/O errors, says so and calls
// exit()); the program ends by the process's end road at that word
// instead, so its end handlers run and no static object is destroyed under
// its other threads.
void EndWhenTheDisplayIsLost();
