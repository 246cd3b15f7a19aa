#!/usr/bin/env python3
"""Reads the caseload's exports back with the libraries other programs use.

  read_back.py ics FILE [FILE2]   the events, one line each, sorted: UID, date, summary, alarm,
                                  description (line breaks as \\n); with FILE2, the two exports
                                  must hold the same UIDs for the same events
  read_back.py csv FILE           the rows, one line each, fields joined by " | "
Exit 1 with a message when a file cannot be read or the exports disagree."""
import csv
import sys


def events(path):
    from icalendar import Calendar
    with open(path, "rb") as f:
        cal = Calendar.from_ical(f.read())
    out = {}
    for ev in cal.walk("VEVENT"):
        alarms = [str(a.get("TRIGGER").dt) for a in ev.walk("VALARM")]
        start = ev.get("DTSTART").dt
        end = ev.get("DTEND").dt
        assert (end - start).days == 1, "an all-day event of one day"
        out[str(ev.get("UID"))] = "\t".join([
            str(ev.get("UID")), start.isoformat(), str(ev.get("SUMMARY")),
            alarms[0] if alarms else "-", str(ev.get("DESCRIPTION")).replace("\n", "\\n")])
    return out


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "ics":
        first = events(path)
        if len(sys.argv) > 3:
            second = events(sys.argv[3])
            if first != second:
                print("the two exports differ", file=sys.stderr)
                return 1
        for uid in sorted(first, key=lambda u: first[u].split("\t")[1]):
            print(first[uid])
    else:
        with open(path, newline="", encoding="utf-8") as f:
            for row in csv.reader(f):
                print(" | ".join(row))
    return 0


if __name__ == "__main__":
    sys.exit(main())
