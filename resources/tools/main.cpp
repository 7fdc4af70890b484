// Paints the skin images into a folder and writes the resource collection
// that compiles them into the program.
//
// Usage: SkinPainter <output folder> <qrc file>
#include "SkinPainter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTextStream>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) {
    QTextStream(stderr) << "usage: SkinPainter <output folder> <qrc file>\n";
    return 2;
  }
  SkinPainter painter;
  if (!painter.writeAll(args.at(1), args.at(2))) {
    QTextStream(stderr) << "SkinPainter: could not write the skin\n";
    return 1;
  }
  return 0;
}
