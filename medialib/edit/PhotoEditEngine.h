// Free functions over pictures and layers shared by the photo edit tools
// and the undo manager: turning every layer, finding the paint-brush
// layer, cropping a layer, correction tools, picture attributes, and
// saving an edited picture with format-dependent handling.
#pragma once

#include <KelCore.h>
#include <windows.h>

// 1 when the picture has layers (all turned by angle, counter-clockwise).
int RotateAllLayers(KelPicture* picture, int angle);
// 1-based index of the layer named "MyPaintBrushLayer" in a picture of two
// or more layers; -1 otherwise.
int FindPaintBrushLayer(KelPicture* picture);
// A new layer holding the part of layer inside the rectangle (in the
// layer's own coordinates), or null when they do not meet.
KelObj* CropLayer(KelObj* layer, int left, int top, int right, int bottom);
void AddCorrectionTool(KelObj* toolList, int toolId);
int SetPictureAttribute(KelPicture* picture, int id, void* value, int length);
int GetPictureAttribute(KelPicture* picture, int id, void* value, int length);
// 1 when the picture was saved and the file exists, else 0.
int SavePictureFile(KelPicture* picture, const WCHAR* path);
// The platform's save result (0 = saved); -22 for a null argument or a
// path too long to hand over.
int SavePictureWithFormat(KelPicture* picture, const WCHAR* path, KelSaveBlock* saveBlock);
