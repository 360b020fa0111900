#!/usr/bin/env python3
"""Reads calendar files with python3-icalendar, the reference reader of the import tests.

usage: ical_reference.py read FILE
  One line per VEVENT, in file order: start, end (seconds since the epoch, local time zone
  from TZ) and summary, tab-separated, summary with "\\n", "\\t" and "\\\\" escaped; "-" for a
  value the reader does not give; "error <text>" for an event the reader refuses.
usage: ical_reference.py dates FILE NOW
  One line per VEVENT: whether an EXDATE leaves out its start, and whether one of its EXDATE
  or RDATE values lies after NOW (seconds since the epoch), as "0" or "1" and a blank.
usage: ical_reference.py export FILE...
  For each exported file a line "== FILE", then of its first VEVENT: summary, description,
  location, categories, start, end (local wall times as YYYYmmddTHHMMSS), alarm trigger
  (seconds) and recurrence, one per line as name=value, values escaped as above; "error
  <text>" when the file does not parse.
"""
import datetime
import os
import re
import sys
import time
import zoneinfo

import icalendar


def decode(raw):
    # The same byte decoding the import does: UTF-16 by its mark, UTF-8 mark skipped,
    # lines that are not UTF-8 read as Latin-1, NUL bytes dropped.
    if raw[:2] in (b"\xff\xfe", b"\xfe\xff"):
        return raw.decode("utf-16").replace("\0", "")
    if raw[:3] == b"\xef\xbb\xbf":
        raw = raw[3:]
    lines = []
    for line in raw.split(b"\n"):
        try:
            lines.append(line.decode("utf-8"))
        except UnicodeDecodeError:
            lines.append(line.decode("latin-1"))
    return "\n".join(lines).replace("\0", "")


def known_zone(name):
    if not name or name.startswith("/") or not re.fullmatch(r"[A-Za-z0-9/_+.-]+", name):
        return False
    if any(part in (".", "..") or part.startswith(".") for part in name.split("/")):
        return False
    path = os.path.join(os.environ.get("TZDIR", "/usr/share/zoneinfo"), name)
    try:
        with open(path, "rb") as f:
            return os.path.isfile(path) and f.read(4) == b"TZif"
    except OSError:
        return False


def instant(prop):
    """Seconds since the epoch of a DTSTART/DTEND/DUE as the import reads it."""
    if prop is None:
        return None
    return instant_of(prop.dt, prop.params.get("TZID"))


def instant_of(value, tzid):
    if isinstance(value, datetime.datetime):
        wall = value.replace(tzinfo=None)
        if value.tzinfo is not None and tzid is None:
            # UTC ("Z").
            return int(value.timestamp())
        if tzid is not None and known_zone(str(tzid).strip('"')):
            zone = zoneinfo.ZoneInfo(str(tzid).strip('"'))
            return int(wall.replace(tzinfo=zone).timestamp())
        return int(time.mktime(wall.timetuple()))
    if isinstance(value, datetime.date):
        return int(time.mktime((value.year, value.month, value.day, 0, 0, 0, 0, 0, -1)))
    return None


def escape(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")


def events_of(path):
    """The file's VEVENTs in file order; an exception for an event the reader refuses."""
    with open(path, "rb") as f:
        text = decode(f.read())
    begins = [m.start() for m in re.finditer(r"(?m)^BEGIN:VEVENT", text)]
    try:
        events = [event for calendar in icalendar.Calendar.from_ical(text, multiple=True)
                  for event in calendar.walk("VEVENT")]
        if len(events) != len(begins):
            raise ValueError("events lost")
    except Exception:
        # The reader refuses the file as a whole: each event on its own, from its BEGIN to
        # its END (or the next BEGIN), an event the reader refuses as well marked "error".
        events = []
        for i, begin in enumerate(begins):
            end = text.find("END:VEVENT", begin)
            if end < 0:
                break
            end += len("END:VEVENT")
            if i + 1 < len(begins) and begins[i + 1] < end:
                end = begins[i + 1]
            segment = text[begin:end]
            if not segment.rstrip().endswith("END:VEVENT"):
                segment = segment.rstrip() + "\r\nEND:VEVENT"
            try:
                events.append(icalendar.Event.from_ical(segment))
            except Exception as error:
                events.append(error)
    return events


def read(path):
    for event in events_of(path):
        if isinstance(event, Exception):
            print("error " + escape(str(event) or type(event).__name__))
            continue
        try:
            start = instant(event.get("DTSTART"))
            end = instant(event.get("DTEND")) if "DTEND" in event else None
            if end is None and "DUE" in event:
                end = instant(event.get("DUE"))
            if end is None and "DURATION" in event and start is not None:
                duration = event.get("DURATION").dt
                if duration.total_seconds() >= 0:
                    end = start + int(duration.total_seconds())
            if end is None or (start is not None and end < start):
                end = start
        except Exception:
            start = end = None
        summary = event.get("SUMMARY")
        fields = ["-" if start is None else str(start), "-" if end is None else str(end),
                  "-" if summary is None else escape(str(summary))]
        print("\t".join(fields))


def date_instants(event, name):
    """(seconds since the epoch, whether a date) of every value of the EXDATE or RDATE
    properties, read as the start is; a period by its start."""
    found = []
    values = event.get(name)
    if values is None:
        return found
    for prop in values if isinstance(values, list) else [values]:
        for item in prop.dts:
            value = item.dt[0] if isinstance(item.dt, tuple) else item.dt
            moment = instant_of(value, prop.params.get("TZID"))
            if moment is not None:
                found.append((moment, not isinstance(value, datetime.datetime)))
    return found


def dates(path, now):
    for event in events_of(path):
        if isinstance(event, Exception):
            print("error " + escape(str(event) or type(event).__name__))
            continue
        try:
            left_out = date_instants(event, "EXDATE")
            added = date_instants(event, "RDATE")
            start = instant(event.get("DTSTART"))
        except Exception as error:
            print("error " + escape(str(error) or type(error).__name__))
            continue
        ahead = any(moment + (86400 if day else 0) > now for moment, day in left_out + added)
        first = start is not None and any(
            moment == start or (day and time.localtime(moment)[:3] == time.localtime(start)[:3])
            for moment, day in left_out)
        print("%d %d" % (int(first), int(ahead)))


def export(path):
    print("== " + path)
    try:
        export_one(path)
    except Exception as error:
        print("error " + escape(str(error) or type(error).__name__))


def export_one(path):
    with open(path, "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    event = next(iter(calendar.walk("VEVENT")))
    out = {}
    for name in ("SUMMARY", "DESCRIPTION", "LOCATION"):
        if name in event:
            out[name] = str(event.get(name))
    if "CATEGORIES" in event:
        out["CATEGORIES"] = ",".join(str(c) for c in event.get("CATEGORIES").cats)
    for name in ("DTSTART", "DTEND"):
        value = event.get(name).dt
        if value.tzinfo is not None:
            raise ValueError(name + " is not a local time")
        out[name] = value.strftime("%Y%m%dT%H%M%S")
    alarms = event.walk("VALARM")
    if alarms:
        trigger = alarms[0].get("TRIGGER").dt
        out["TRIGGER"] = str(int(trigger.total_seconds()))
    if "RRULE" in event:
        rule = event.get("RRULE")
        out["RRULE"] = ";".join(
            key + "=" + ",".join(str(v) for v in rule[key]) for key in sorted(rule))
    for name in sorted(out):
        print(name + "=" + escape(out[name]))


if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in ("read", "dates", "export") or (
            sys.argv[1] == "read" and len(sys.argv) != 3) or (
            sys.argv[1] == "dates" and len(sys.argv) != 4):
        raise SystemExit(__doc__)
    if sys.argv[1] == "read":
        read(sys.argv[2])
    elif sys.argv[1] == "dates":
        dates(sys.argv[2], int(sys.argv[3]))
    else:
        for name in sys.argv[2:]:
            export(name)
