#ifndef PAVISK_FORMBUILD_H
#define PAVISK_FORMBUILD_H

#include <QtWidgets/QSizePolicy>
#include <QtWidgets/QWidget>

// Small helpers shared by the forms' setupUi code.
namespace pavisk {

// Qt's largest widget size.
constexpr int kMax = QWIDGETSIZE_MAX;

// A size policy with stretch 0/0 that keeps the widget's height-for-width.
inline QSizePolicy policy(QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical,
                          const QWidget* widget)
{
    QSizePolicy result(horizontal, vertical);
    result.setHorizontalStretch(0);
    result.setVerticalStretch(0);
    result.setHeightForWidth(widget->sizePolicy().hasHeightForWidth());
    return result;
}

} // namespace pavisk

#endif
