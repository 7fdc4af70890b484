"""Makes the two fonts that the forms' style sheets name from a freely
licensed font family: a copy of each source font whose family is renamed,
as the font's licence asks of changed copies. The copyright and licence
entries of the font stay as they are.

    MakeFormFonts.py SOURCE FAMILY OUTPUT
"""
import sys

from fontTools.ttLib import TTFont

# Name ids: family, subfamily, unique id, full name, PostScript name,
# typographic family and subfamily, WWS family and subfamily.
FAMILY, SUBFAMILY, UNIQUE, FULL, POSTSCRIPT = 1, 2, 3, 4, 6
DROPPED = (16, 17, 21, 22)


def rename(source, family, output):
    font = TTFont(source)
    names = font["name"]
    for record in list(names.names):
        if record.nameID in DROPPED:
            names.removeNames(nameID=record.nameID)
    for name_id, text in ((FAMILY, family), (SUBFAMILY, "Regular"), (UNIQUE, family),
                          (FULL, family), (POSTSCRIPT, family)):
        names.setName(text, name_id, 3, 1, 0x409)  # Windows, Unicode, English
        names.setName(text, name_id, 1, 0, 0)      # Macintosh, Roman, English
    font.save(output)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    rename(*sys.argv[1:])
