"""Writes data tables in the game's format: a "RECORDS" root with one "RECORD" per row,
each cell an attribute, the first attribute the row key."""

from xml.sax.saxutils import quoteattr


def render(columns, rows):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<RECORDS>"]
    for row in rows:
        cells = " ".join(f"{name}={quoteattr(str(row.get(name, '')))}" for name in columns)
        lines.append(f"  <RECORD {cells}/>")
    lines.append("</RECORDS>")
    return "\n".join(lines) + "\n"
