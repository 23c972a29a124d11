#!/usr/bin/env python3
"""Makes the game's manual, one self-contained HTML page, from its README.

Knows the Markdown the README uses: headings, paragraphs, lists, tables,
indented code, inline code, emphasis, links and pictures (embedded, so the
page needs nothing beside it).

Usage: readme_to_html.py README.md OUT.html
"""
import base64
import html
import os
import re
import sys


def inline(text, base):
    parts = re.split(r'(`[^`]*`)', text)
    out = []
    for part in parts:
        if part.startswith('`') and part.endswith('`') and len(part) > 1:
            out.append('<code>' + html.escape(part[1:-1]) + '</code>')
            continue
        s = html.escape(part, quote=False)

        def picture(m):
            path = os.path.join(base, m.group(2))
            try:
                data = base64.b64encode(open(path, 'rb').read()).decode('ascii')
            except OSError:
                return html.escape(m.group(1))
            return '<img alt="%s" src="data:image/png;base64,%s">' % (html.escape(m.group(1)), data)

        s = re.sub(r'!\[([^\]]*)\]\(([^)\s]+)\)', picture, s)
        s = re.sub(r'\[([^\]]+)\]\((https?://[^)\s]+)\)', r'<a href="\2">\1</a>', s)
        s = re.sub(r'\*\*([^*]+)\*\*', r'<strong>\1</strong>', s)
        s = re.sub(r'(?<![\w*])\*([^*\s][^*]*)\*(?![\w*])', r'<em>\1</em>', s)
        out.append(s)
    return ''.join(out)


def convert(lines, base):
    body, i, title = [], 0, 'Tavorine'
    while i < len(lines):
        line = lines[i].rstrip('\n')
        if not line.strip():
            i += 1
            continue
        m = re.match(r'(#{1,6})\s+(.*)', line)
        if m:
            level = len(m.group(1))
            if level == 1:
                title = m.group(2)
            body.append('<h%d>%s</h%d>' % (level, inline(m.group(2), base), level))
            i += 1
            continue
        if line.startswith('    '):
            block = []
            while i < len(lines) and (lines[i].startswith('    ') or not lines[i].strip()):
                block.append(lines[i].rstrip('\n')[4:])
                i += 1
            while block and not block[-1].strip():
                block.pop()
            body.append('<pre>' + html.escape('\n'.join(block)) + '</pre>')
            continue
        if line.startswith('|'):
            rows = []
            while i < len(lines) and lines[i].startswith('|'):
                rows.append([c.strip() for c in lines[i].strip().strip('|').split('|')])
                i += 1
            out = ['<table>']
            for n, row in enumerate(rows):
                if n == 1 and all(re.fullmatch(r':?-+:?', c) for c in row):
                    continue
                tag = 'th' if n == 0 else 'td'
                out.append('<tr>' + ''.join('<%s>%s</%s>' % (tag, inline(c, base), tag) for c in row) + '</tr>')
            out.append('</table>')
            body.append('\n'.join(out))
            continue
        if re.match(r'[-*] ', line):
            items = []
            while i < len(lines):
                cur = lines[i].rstrip('\n')
                if re.match(r'[-*] ', cur):
                    items.append(cur[2:].strip())
                elif cur.startswith('  ') and cur.strip() and items:
                    items[-1] += ' ' + cur.strip()
                else:
                    break
                i += 1
            body.append('<ul>\n' + '\n'.join('<li>%s</li>' % inline(t, base) for t in items) + '\n</ul>')
            continue
        para = []
        while i < len(lines):
            cur = lines[i].rstrip('\n')
            if not cur.strip() or re.match(r'#{1,6}\s|[-*] |\|', cur) or cur.startswith('    '):
                break
            para.append(cur.strip())
            i += 1
        body.append('<p>%s</p>' % inline(' '.join(para), base))
    return title, '\n'.join(body)


STYLE = """
body { max-width: 46em; margin: 2em auto; padding: 0 1em; font: 16px/1.5 sans-serif;
       color: #1d2433; background: #fbfaf6; }
h1, h2, h3 { color: #14305a; line-height: 1.2; }
h2 { border-bottom: 2px solid #e8c25a; padding-bottom: .2em; margin-top: 1.8em; }
code, pre { font-family: monospace; background: #eef0f4; border-radius: 3px; }
code { padding: 0 .2em; }
pre { padding: .6em .8em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #c9ced8; padding: .3em .6em; text-align: left; }
img { max-width: 100%; }
"""


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, target = sys.argv[1], sys.argv[2]
    with open(source, encoding='utf-8') as f:
        title, body = convert(f.readlines(), os.path.dirname(os.path.abspath(source)))
    page = ('<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
            '<title>%s manual</title>\n<style>%s</style>\n</head>\n<body>\n%s\n</body>\n</html>\n'
            % (html.escape(title), STYLE, body))
    with open(target + '.tmp', 'w', encoding='utf-8') as f:
        f.write(page)
    os.replace(target + '.tmp', target)


if __name__ == '__main__':
    main()
