#ifndef PAVISK_IWEBCAMWIDGETCLASS_H
#define PAVISK_IWEBCAMWIDGETCLASS_H

class QFrame;
class QGraphicsView;
class QHBoxLayout;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

// Form object of the WebCamWidgetClass form. The slot order (one getter per member in
// member order, then setupUi, then release) is the contract with the camera
// program, which calls the operations by position: never reorder.
// Getters return the members as setupUi stored them; call setupUi first.
class IWebCamWidgetClass {
 public:
  virtual QVBoxLayout* get_verticalLayout_2() = 0;
  virtual QFrame* get_homeFrame() = 0;
  virtual QVBoxLayout* get_verticalLayout_3() = 0;
  virtual QFrame* get_frame_bottom() = 0;
  virtual QHBoxLayout* get_horizontalLayout_12() = 0;
  virtual QWidget* get_widget_preview() = 0;
  virtual QVBoxLayout* get_verticalLayout_4() = 0;
  virtual QFrame* get_videoframe() = 0;
  virtual QHBoxLayout* get_horizontalLayout() = 0;
  virtual QSpacerItem* get_horizontalSpacer() = 0;
  virtual QGraphicsView* get_noCameraView() = 0;
  virtual QSpacerItem* get_horizontalSpacer_2() = 0;
  virtual QFrame* get_frame_rightpanel() = 0;
  virtual QVBoxLayout* get_verticalLayout_12() = 0;
  // Builds the form's widget tree, layouts, style sheets and texts into host.
  virtual void setupUi(QWidget* host) = 0;
  // Frees the form object only; the widgets stay with the host.
  virtual void release() = 0;
};

#endif
