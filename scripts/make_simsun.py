#!/usr/bin/python3
"""Makes a TrueType file whose family is "SimSun" / "宋体" from a free CJK font,
so that GDI+ in the test prefix finds the program's default face by name."""
import sys
from fontTools.ttLib import TTFont

SOURCES = ["/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"]

def main(out_path):
    src = next(p for p in SOURCES if __import__("os").path.exists(p))
    font = TTFont(src, fontNumber=0) if src.endswith(".ttc") else TTFont(src)
    name = font["name"]
    name.names = [n for n in name.names if n.nameID not in (1, 2, 3, 4, 6, 16, 17)]
    for lang, family in ((0x409, "SimSun"), (0x804, "宋体")):
        name.setName(family, 1, 3, 1, lang)
        name.setName("Regular", 2, 3, 1, lang)
        name.setName(family, 3, 3, 1, lang)
        name.setName(family, 4, 3, 1, lang)
    name.setName("SimSun", 6, 3, 1, 0x409)
    font.save(out_path)

if __name__ == "__main__":
    main(sys.argv[1])
