#ifndef PAVISK_FORMBUILD_H
#define PAVISK_FORMBUILD_H

#include <QtCore/QString>
#include <QtWidgets/QSizePolicy>
#include <QtWidgets/QWidget>

class QFont;
class QFrame;
class QPushButton;
class QVBoxLayout;

// Small helpers shared by the forms' setupUi code.
namespace pavisk {

// Qt's largest widget size.
constexpr int kMax = QWIDGETSIZE_MAX;

// A size policy with stretch 0/0 that keeps the widget's height-for-width.
inline QSizePolicy policy(QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical,
                          const QWidget* widget) {
  QSizePolicy result(horizontal, vertical);
  result.setHorizontalStretch(0);
  result.setVerticalStretch(0);
  result.setHeightForWidth(widget->sizePolicy().hasHeightForWidth());
  return result;
}

// Sheet of the record button: the video pictures, checked while recording.
extern const char kRecordButtonSheet[];

// Sheet of a photo/video mode button showing the given picture set.
QString modeButtonSheet(const char* picture);

// The photo/video mode switch: a 54-pixel frame holding two exclusive buttons,
// video checked. The caller places the frame in its own layout.
struct ModeSwitch {
  QFrame* frame;
  QVBoxLayout* layout;
  QPushButton* photo;
  QPushButton* video;
};
ModeSwitch buildModeSwitch(QWidget* parent, QSizePolicy::Policy framePolicy, const char* layoutName,
                           const QFont& font);

// The right-hand panel on the contextual background, with its 4-pixel-margin
// column in `column`. The caller places the panel.
QFrame* buildRightPanel(QWidget* parent, QVBoxLayout*& column);

}  // namespace pavisk

#endif
