#!/usr/bin/env python3
"""Gives a widget of a panel form its callback: set-callback.py FORM.ui WIDGET CALLBACK

Adds (or replaces) the dynamic string property "callback" of the widget named WIDGET; the
form's top-level widget takes the panel callback the same way. Edits the text in place so that
the rest of the form stays byte for byte as it was.
"""
import re
import sys


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    path, widget, callback = sys.argv[1:]
    text = open(path, encoding="utf-8").read()
    opening = re.search(r'(?m)^(?P<indent>[ \t]*)<widget class="[^"]+" name="%s">\n' % re.escape(widget), text)
    if not opening:
        sys.exit("%s: no widget named %s" % (path, widget))
    indent = opening.group("indent") + " "
    start = opening.end()
    # The widget's own properties come first; replace an existing callback among them.
    existing = re.compile(r'%s<property name="callback" stdset="0">\n%s <string>[^<]*</string>\n%s</property>\n'
                          % ((re.escape(indent),) * 3))
    found = existing.match(text, start)
    prop = ('%s<property name="callback" stdset="0">\n%s <string>%s</string>\n%s</property>\n'
            % (indent, indent, callback, indent))
    if found:
        text = text[:start] + prop + text[found.end():]
    else:
        text = text[:start] + prop + text[start:]
    open(path, "w", encoding="utf-8").write(text)


if __name__ == "__main__":
    main()
