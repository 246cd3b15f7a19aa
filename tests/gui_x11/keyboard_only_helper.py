#!/usr/bin/env python3
"""Helper of keyboard_only_test.sh: looks at the Xvfb screen and at a saved client file.

  save XWD X Y W H OUT        keeps the pixels of a region of the screen (an XWD file that
                              Xvfb -fbdir keeps up to date) in OUT
  diff XWD X Y W H OLD        prints how many pixels of the region differ from OLD
  look XWD X Y W H OUT REF... keeps the region in OUT and prints how many of its pixels differ
                              from each REF (kept before by save or look)
  seen XWD X Y W H DIR        keeps the region as the next picture of DIR and prints the fewest
                              pixels by which it differs from any earlier picture of DIR, and
                              how many pictures back that one is (0 0 for the first picture)
  answers GD6 UI NAME=TEXT... checks that the General Information answers of a client file
                              hold the texts typed into the named fields; the field of a name
                              is the tag of its widget in the page layout UI (tag mod 1000)
"""
import struct
import sys
import xml.etree.ElementTree as ET


def read_region(path, x, y, w, h):
    with open(path, 'rb') as f:
        data = f.read()
    head = struct.unpack('>25I', data[:100])
    header_size, width, height, bytes_per_line, ncolors = head[0], head[4], head[5], head[12], head[19]
    start = header_size + ncolors * 12
    x, y = max(0, x), max(0, y)
    w, h = max(0, min(w, width - x)), max(0, min(h, height - y))
    rows = [data[start + r * bytes_per_line + x * 4:start + r * bytes_per_line + (x + w) * 4]
            for r in range(y, y + h)]
    return w, h, rows


def save(args):
    path, x, y, w, h, out = args[0], *map(int, args[1:5]), args[5]
    w, h, rows = read_region(path, x, y, w, h)
    with open(out, 'wb') as f:
        f.write(struct.pack('>II', w, h) + b''.join(rows))
    return 0


def count_changed(w, h, rows, old_path):
    try:
        with open(old_path, 'rb') as f:
            old = f.read()
    except OSError:
        return w * h
    if old[:8] != struct.pack('>II', w, h):
        return w * h  # another size: all of it changed
    changed = 0
    line = w * 4
    for r, row in enumerate(rows):
        before = old[8 + r * line:8 + (r + 1) * line]
        if row == before:
            continue
        for i in range(0, line, 4):
            if row[i:i + 3] != before[i:i + 3]:  # the fourth byte is padding
                changed += 1
    return changed


def diff(args):
    path, x, y, w, h, old_path = args[0], *map(int, args[1:5]), args[5]
    w, h, rows = read_region(path, x, y, w, h)
    print(count_changed(w, h, rows, old_path))
    return 0


def look(args):
    path, x, y, w, h, out, refs = args[0], *map(int, args[1:5]), args[5], args[6:]
    w, h, rows = read_region(path, x, y, w, h)
    counts = [count_changed(w, h, rows, ref) for ref in refs]
    # The picture is kept before the counts are printed: the caller reads them as the sign
    # that the picture is there.
    with open(out, 'wb') as f:
        f.write(struct.pack('>II', w, h) + b''.join(rows))
    print(*counts, flush=True)
    return 0


def seen(args):
    import os
    import zlib
    path, x, y, w, h, folder = args[0], *map(int, args[1:5]), args[5]
    w, h, rows = read_region(path, x, y, w, h)
    hashes = [zlib.crc32(row) for row in rows]
    os.makedirs(folder, exist_ok=True)
    count = len([n for n in os.listdir(folder) if n.endswith('.rows')])
    best, back = w * h, 0
    for k in range(count):
        with open(os.path.join(folder, f'{k}.hashes'), 'rb') as f:
            old_hashes = list(struct.unpack(f'>{h}I', f.read()))
        if len(old_hashes) != h:
            continue
        differing = [r for r in range(h) if old_hashes[r] != hashes[r]]
        if len(differing) * w < best or not differing:
            with open(os.path.join(folder, f'{k}.rows'), 'rb') as f:
                old = zlib.decompress(f.read())
            line = w * 4
            changed = 0
            for r in differing:
                row, before = rows[r], old[r * line:(r + 1) * line]
                changed += sum(1 for i in range(0, line, 4) if row[i:i + 3] != before[i:i + 3])
                if changed >= best:
                    break
            if changed < best:
                best, back = changed, count - k
    with open(os.path.join(folder, f'{count}.hashes'), 'wb') as f:
        f.write(struct.pack(f'>{h}I', *hashes))
    with open(os.path.join(folder, f'{count}.rows'), 'wb') as f:
        f.write(zlib.compress(b''.join(rows), 1))
    print(best if count else 0, back, flush=True)
    return 0


def field_of_widgets(ui_path):
    fields = {}
    for widget in ET.parse(ui_path).getroot().iter('widget'):
        for prop in widget.findall('property'):
            if prop.get('name') == 'tag' and prop.find('number') is not None:
                fields[widget.get('name')] = int(prop.find('number').text) % 1000
    return fields


def general_information(gd6_path):
    with open(gd6_path, encoding='cp1252', newline='') as f:
        lines = f.read().split('\r\n')
    start = lines.index('***** Page 1; Cont 0')
    answers = []
    for i in range(start + 1, len(lines) - 1, 2):
        if lines[i].startswith('*****'):
            break
        answers.append(lines[i])  # each answer is followed by its override flag
    return answers


def answers(args):
    gd6_path, ui_path, expected = args[0], args[1], args[2:]
    fields = field_of_widgets(ui_path)
    saved = general_information(gd6_path)
    wrong = []
    for item in expected:
        name, text = item.split('=', 1)
        if name not in fields:
            wrong.append(f'{name}: no such field in the layout')
            continue
        got = saved[fields[name]] if fields[name] < len(saved) else None
        if got != text:
            wrong.append(f'{name} (answer {fields[name]}): typed "{text}", saved "{got}"')
    for line in wrong:
        print(line)
    return 1 if wrong else 0


def main():
    commands = {'save': save, 'diff': diff, 'look': look, 'seen': seen, 'answers': answers}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        print(__doc__, file=sys.stderr)
        return 2
    return commands[sys.argv[1]](sys.argv[2:])


if __name__ == '__main__':
    sys.exit(main())
