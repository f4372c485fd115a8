"""PNG files that can be read from the first row of any segment of rows.

The compressed stream is flushed (the compressor forgets what came before) at the
first row of every segment, and that row's filter looks at no earlier row. A
private chunk "sgIX" before the image data lists the rows per segment and where
each segment starts in the image data (the IDAT chunks' contents joined). Every
PNG reader shows the same pixels; the editor's row reader uses the index to read
one frame of a filmstrip, or one band of a panel, on its own.
"""

import io
import struct
import zlib

import numpy as np
from PIL import Image

CHUNK_SIZE = 1 << 16


def _chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = np.abs(p - a), np.abs(p - b), np.abs(p - c)
    return np.where((pa <= pb) & (pa <= pc), a, np.where(pb <= pc, b, c))


def _filtered_rows(rows, above, first_in_segment):
    """Each row with the filter of the smallest sum of absolute (signed) values,
    as libpng chooses; a segment's first row only from None and Sub."""
    x = rows.astype(np.int16)
    left = np.zeros_like(x)
    left[:, 4:] = x[:, :-4]
    up = above.astype(np.int16)
    up_left = np.zeros_like(up)
    up_left[:, 4:] = up[:, :-4]
    candidates = np.stack([x, x - left, x - up, x - ((left + up) >> 1), x - _paeth(left, up, up_left)]) & 0xFF
    signed = np.minimum(candidates, 256 - candidates).sum(axis=2)
    signed[2:, first_in_segment] = np.iinfo(signed.dtype).max
    choice = signed.argmin(axis=0)
    chosen = candidates[choice, np.arange(len(rows))].astype(np.uint8)
    return np.concatenate([choice.astype(np.uint8)[:, None], chosen], axis=1)


def segmented_png(png_bytes, rows_per_segment):
    """The same pixels as png_bytes (8-bit RGBA), stored with a segment index."""
    pixels = np.asarray(Image.open(io.BytesIO(png_bytes)).convert("RGBA"), dtype=np.uint8)
    height, width, _ = pixels.shape
    flat = pixels.reshape(height, width * 4)

    compressor = zlib.compressobj(9)
    stream = bytearray()
    offsets = []
    for top in range(0, height, rows_per_segment):
        offsets.append(len(stream) if top else 2)
        rows = flat[top:top + rows_per_segment]
        above = np.zeros_like(rows)
        above[1:] = rows[:-1]
        first = np.zeros(len(rows), dtype=bool)
        first[0] = True
        stream += compressor.compress(_filtered_rows(rows, above, first).tobytes())
        stream += compressor.flush(zlib.Z_FULL_FLUSH)
    stream += compressor.flush(zlib.Z_FINISH)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    index = struct.pack(">I", rows_per_segment) + b"".join(struct.pack(">I", o) for o in offsets)
    out = [b"\x89PNG\r\n\x1a\n", _chunk(b"IHDR", header), _chunk(b"sgIX", index)]
    out += [_chunk(b"IDAT", bytes(stream[i:i + CHUNK_SIZE])) for i in range(0, len(stream), CHUNK_SIZE)]
    out.append(_chunk(b"IEND", b""))
    return b"".join(out)
