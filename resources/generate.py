#!/usr/bin/python3
"""Draws the pictures stored with the program.

Run with /usr/bin/python3 (python3-pil) from any directory; the outputs are
written beside this script and committed:
  AppIcon.ico     window icon, 32 x 32, 32-bit colour with alpha and an AND mask
  Portrait.jpg    placeholder portrait, 160 x 200
  Background.jpg  built-in skin background, 700 x 525, light and low-contrast
"""
import os
import random
import struct

from PIL import Image, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))

ICON_SIDE = 32
PORTRAIT_SIZE = (160, 200)
BACKGROUND_SIZE = (700, 525)
JPEG_QUALITY = 88
SEED = 20121


def blend(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def vertical_gradient(size, top, bottom):
    width, height = size
    image = Image.new("RGB", size)
    draw = ImageDraw.Draw(image)
    for y in range(height):
        draw.line([(0, y), (width, y)], fill=blend(top, bottom, y / max(1, height - 1)))
    return image


def draw_icon():
    """A ledger book: a rounded teal cover, white pages and a coin."""
    scale = 8
    side = ICON_SIDE * scale
    image = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([2 * scale, 3 * scale, 28 * scale, 29 * scale], radius=4 * scale, fill=(34, 150, 160, 255))
    draw.rounded_rectangle([6 * scale, 6 * scale, 26 * scale, 26 * scale], radius=2 * scale, fill=(250, 250, 245, 255))
    for row in range(4):
        y = (10 + row * 4) * scale
        draw.line([(9 * scale, y), (23 * scale, y)], fill=(150, 170, 175, 255), width=scale)
    draw.ellipse([18 * scale, 18 * scale, 31 * scale, 31 * scale], fill=(240, 190, 40, 255), outline=(190, 130, 20, 255),
                 width=scale)
    draw.line([(24.5 * scale, 21 * scale), (24.5 * scale, 28 * scale)], fill=(170, 110, 10, 255), width=scale)
    icon = image.resize((ICON_SIDE, ICON_SIDE), Image.LANCZOS)
    write_icon(icon, os.path.join(HERE, "AppIcon.ico"))


def write_icon(image, path):
    """One 32-bit BMP entry with its AND mask (set where alpha < 128)."""
    side = image.size[0]
    colour = bytearray()
    mask = bytearray()
    mask_stride = ((side + 31) // 32) * 4
    for y in reversed(range(side)):
        row_mask = bytearray(mask_stride)
        for x in range(side):
            r, g, b, a = image.getpixel((x, y))
            colour += bytes((b, g, r, a))
            if a < 128:
                row_mask[x // 8] |= 0x80 >> (x % 8)
        mask += row_mask
    header = struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    body = header + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(body), 22)
    with open(path, "wb") as out:
        out.write(directory + body)


def draw_portrait():
    """A neutral head-and-shoulders silhouette on a soft blue gradient."""
    width, height = PORTRAIT_SIZE
    image = vertical_gradient(PORTRAIT_SIZE, (214, 228, 240), (170, 196, 220))
    draw = ImageDraw.Draw(image)
    draw.ellipse([width * 0.5 - 34, 42, width * 0.5 + 34, 120], fill=(120, 140, 160))
    draw.ellipse([width * 0.5 - 70, 128, width * 0.5 + 70, 260], fill=(120, 140, 160))
    draw.rectangle([0, 0, width - 1, height - 1], outline=(150, 170, 190))
    image.save(os.path.join(HERE, "Portrait.jpg"), format="JPEG", quality=JPEG_QUALITY)


def draw_background():
    """Pale blue-grey with faint soft circles and a light grain."""
    random.seed(SEED)
    image = vertical_gradient(BACKGROUND_SIZE, (236, 242, 246), (222, 232, 238))
    mask = Image.new("L", BACKGROUND_SIZE, 0)
    draw = ImageDraw.Draw(mask)
    for _ in range(18):
        r = random.randint(40, 140)
        x = random.randint(-r, BACKGROUND_SIZE[0])
        y = random.randint(-r, BACKGROUND_SIZE[1])
        draw.ellipse([x, y, x + 2 * r, y + 2 * r], fill=random.randint(10, 22))
    mask = mask.filter(ImageFilter.GaussianBlur(18))
    image = Image.composite(Image.new("RGB", BACKGROUND_SIZE, (250, 252, 253)), image, mask)
    pixels = image.load()
    for y in range(0, BACKGROUND_SIZE[1]):
        for x in range(0, BACKGROUND_SIZE[0]):
            n = random.randint(-2, 2)
            r, g, b = pixels[x, y]
            pixels[x, y] = (r + n, g + n, b + n)
    image.save(os.path.join(HERE, "Background.jpg"), format="JPEG", quality=JPEG_QUALITY)


if __name__ == "__main__":
    draw_icon()
    draw_portrait()
    draw_background()
