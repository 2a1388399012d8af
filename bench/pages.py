"""Generated XHTML 1.0 Strict documents for the scripts of bench/ (whole_run.sh, window_run.sh).
Each writer leaves a file or folder that exists alone: it writes beside it and renames at the end."""
import os
import shutil

HEAD_DTD = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" "xhtml1-strict.dtd">\n')
HEAD = '<?xml version="1.0" encoding="UTF-8"?>\n'
DTD_FILES = ('xhtml1-strict.dtd', 'xhtml-lat1.ent', 'xhtml-symbol.ent', 'xhtml-special.ent')
# Where Debian's w3c-sgml-lib keeps them.
DTD_SOURCES = ('/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801',
               '/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml-modularization-20100729')


def copy_dtd(folder):
    """The DTD of XHTML 1.0 Strict and its entity files into FOLDER, which the pages name."""
    os.makedirs(folder, exist_ok=True)
    for name in DTD_FILES:
        source = next((os.path.join(d, name) for d in DTD_SOURCES if os.path.exists(os.path.join(d, name))), None)
        if source is None:
            raise SystemExit('%s is missing (package w3c-sgml-lib)' % name)
        shutil.copyfile(source, os.path.join(folder, name))


def section(i):
    # About 400 bytes and 20 elements: a heading, paragraphs with inline markup, a list.
    return ('<div class="s" id="d%d"><h2>Section %d</h2>\n'
            '<p>Text of <em>section</em> %d with <a href="#d%d">a link</a> and <code>code</code>.</p>\n'
            '<ul><li>one</li><li>two <strong>2</strong></li><li>three</li></ul>\n'
            '<p>More <span class="x">words</span> here &amp; there<br/>and a <abbr title="t">T</abbr>.</p>\n'
            '<table><tr><td>a</td><td>b</td></tr></table></div>\n') % (i, i, i, i)


def write_xhtml(path, size, dtd, title):
    """A page of sections of about SIZE bytes, with the DOCTYPE of XHTML 1.0 Strict when DTD."""
    if os.path.exists(path):
        return
    with open(path + '.part', 'w') as f:
        f.write(HEAD_DTD if dtd else HEAD)
        f.write('<html xmlns="http://www.w3.org/1999/xhtml"><head><title>%s</title></head>\n<body>\n' % title)
        written, i, chunk = 0, 0, []
        while written < size:
            s = section(i)
            chunk.append(s)
            written += len(s)
            i += 1
            if len(chunk) == 10000:
                f.write(''.join(chunk))
                chunk = []
        f.write(''.join(chunk))
        f.write('</body></html>\n')
    os.replace(path + '.part', path)


def write_folder(path, count=1000):
    """COUNT small pages of one section each, with the DTD files beside them."""
    if os.path.isdir(path):
        return
    os.makedirs(path + '.part', exist_ok=True)
    for i in range(count):
        with open(os.path.join(path + '.part', 'doc%04d.xhtml' % i), 'w') as f:
            f.write(HEAD_DTD + '<html xmlns="http://www.w3.org/1999/xhtml"><head><title>Page %d</title></head>\n'
                    '<body>\n%s</body></html>\n' % (i, section(i)))
    copy_dtd(path + '.part')
    os.replace(path + '.part', path)
