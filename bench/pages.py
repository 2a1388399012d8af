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


def write_folder(path, count=1000, head=HEAD_DTD, extra='', dtd=True):
    """COUNT small pages of one section each (EXTRA before it), beginning with HEAD; with the DTD
    files beside them when DTD."""
    if os.path.isdir(path):
        return
    os.makedirs(path + '.part', exist_ok=True)
    for i in range(count):
        with open(os.path.join(path + '.part', 'doc%04d.xhtml' % i), 'w') as f:
            f.write(head + '<html xmlns="http://www.w3.org/1999/xhtml"><head><title>Page %d</title></head>\n'
                    '<body>\n%s%s</body></html>\n' % (i, extra, section(i)))
    if dtd:
        copy_dtd(path + '.part')
    os.replace(path + '.part', path)


SMALL_DTD = '''<!ELEMENT personnel (person)+>
<!ELEMENT person (name,email*,url*,link?)>
<!ATTLIST person id ID #REQUIRED note CDATA #IMPLIED contr (true|false) 'false' salary CDATA #IMPLIED>
<!ELEMENT name ((family,given)|(given,family))>
<!ELEMENT family (#PCDATA)>
<!ELEMENT given (#PCDATA)>
<!ELEMENT email (#PCDATA)>
<!ELEMENT url EMPTY>
<!ATTLIST url href CDATA 'http://'>
<!ELEMENT link EMPTY>
<!ATTLIST link manager IDREF #IMPLIED subordinates IDREFS #IMPLIED>
<!NOTATION gif PUBLIC '-//APP/Photoshop/4.0' 'photoshop.exe'>
'''


def small_document(i):
    """One small test document of a kind chosen by I: the external DTD beside it, an internal
    subset with entities and defaults, a namespaced document without a DTD, or a plain one
    with comments, CDATA and processing instructions. Returns (name, text, has_dtd)."""
    kind = i % 4
    if kind == 0:
        people = ''.join('<person id="p%d_%d"%s><name><family>F%d</family><given>G%d</given></name>'
                         '<email>p%d@example.org</email><url href="http://example.org/%d"/>%s</person>\n'
                         % (i, k, ' contr="true"' if k % 2 else '', k, k, k, k,
                            '<link manager="p%d_0"/>' % i if k else '') for k in range(1 + i % 7))
        return ('personal%03d-dtd.xml' % i,
                '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE personnel SYSTEM "personal.dtd">\n'
                '<personnel>\n%s</personnel>\n' % people, True)
    if kind == 1:
        items = ''.join('<item n="%d" kind="&k;">&t; %d</item>' % (k, k) for k in range(3 + i % 11))
        return ('internal%03d-dtd.xml' % i,
                '<?xml version="1.0"?>\n<!DOCTYPE list [\n<!ELEMENT list (head?, item*)>\n'
                '<!ELEMENT head (#PCDATA)>\n<!ELEMENT item (#PCDATA|b)*>\n<!ELEMENT b (#PCDATA)>\n'
                '<!ATTLIST item n CDATA #REQUIRED kind CDATA "plain" lang NMTOKEN #IMPLIED>\n'
                '<!ENTITY t "text of an entity">\n<!ENTITY k "kind">\n]>\n'
                '<list><head>List %d</head>%s</list>\n' % (i, items), True)
    if kind == 2:
        rows = ''.join('<x:row x:id="r%d"><y:cell y:v="%d">%d</y:cell><y:cell/></x:row>\n' % (k, k, k * i)
                       for k in range(2 + i % 13))
        return ('names%03d.xml' % i,
                '<?xml version="1.0" encoding="UTF-8"?>\n<x:table xmlns:x="urn:example:x" '
                'xmlns:y="urn:example:y" xmlns="urn:example:default">\n%s</x:table>\n' % rows, False)
    body = ''.join('<!-- note %d --><p a="%d" b=\'%d\'>text &amp; &lt;more&gt; <![CDATA[<raw> & ]]></p>'
                   '<?pi data %d?>\n' % (k, k, k * 2, k) for k in range(1 + i % 9))
    return ('plain%03d.xml' % i, '<?xml version="1.0" standalone="yes"?>\n<doc>\n%s</doc>\n' % body, False)


def write_small_mix(path, count=284):
    """COUNT small test documents of four kinds (small_document), with the DTD they share."""
    if os.path.isdir(path):
        return
    os.makedirs(path + '.part', exist_ok=True)
    with open(os.path.join(path + '.part', 'personal.dtd'), 'w') as f:
        f.write(SMALL_DTD)
    for i in range(count):
        name, text, _ = small_document(i)
        with open(os.path.join(path + '.part', name), 'w') as f:
            f.write(text)
    os.replace(path + '.part', path)


def write_dtd_ids(path, count):
    """A DTD of COUNT element types, each with an attribute list holding an ID, and a
    one-element document naming it (PATH.xml beside PATH.dtd)."""
    if os.path.exists(path + '.xml'):
        return
    name = os.path.basename(path)
    with open(path + '.dtd.part', 'w') as f:
        for i in range(count):
            f.write('<!ELEMENT e%d EMPTY>\n<!ATTLIST e%d id ID #IMPLIED role CDATA #IMPLIED kind (a|b|c) "a">\n'
                    % (i, i))
    os.replace(path + '.dtd.part', path + '.dtd')
    with open(path + '.xml.part', 'w') as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE e0 SYSTEM "%s.dtd">\n<e0 id="x"/>\n' % name)
    os.replace(path + '.xml.part', path + '.xml')


XHTML_PUBLIC = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" '
                '"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">\n')


def write_catalog_pages(path, count=200):
    """COUNT small XHTML 1.0 Strict pages that name their DTD by its public identifier and its
    web address only: the DTD and its entity sets come from the system's XML catalogs."""
    write_folder(path, count, XHTML_PUBLIC, '<p>caf&eacute; &mdash; &euro;&nbsp;&alpha;</p>\n', False)


DOCBOOK_PUBLIC = '-//OASIS//DTD DocBook XML V4.5//EN'
DOCBOOK_SYSTEM = 'http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd'


def write_docbook_pages(path, count=200, entities=900):
    """COUNT DocBook 4.5 pages, each naming a DTD file of its own that declares ENTITIES
    entities (read from one entity file) and then reads DocBook 4.5 through the system's
    XML catalogs: a book whose pages' internal subsets were moved into files."""
    if os.path.isdir(path):
        return
    os.makedirs(path + '.part', exist_ok=True)
    with open(os.path.join(path + '.part', 'entities.ent'), 'w') as f:
        for k in range(entities):
            f.write('<!ENTITY ent%d "the text of entity %d">\n' % (k, k))
    for i in range(count):
        with open(os.path.join(path + '.part', 'page%03d.dtd' % i), 'w') as f:
            f.write('<!ENTITY %% book SYSTEM "entities.ent">\n%%book;\n'
                    '<!ENTITY %% db PUBLIC "%s" "%s">\n%%db;\n' % (DOCBOOK_PUBLIC, DOCBOOK_SYSTEM))
        with open(os.path.join(path + '.part', 'page%03d.xml' % i), 'w') as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE sect1 SYSTEM "page%03d.dtd">\n'
                    '<sect1 id="s%d"><title>Page %d</title>\n'
                    '<para>Text with &ent%d; and <emphasis>more</emphasis>, see <xref linkend="s%d"/>.</para>\n'
                    '<itemizedlist><listitem><para>one &ent%d;</para></listitem>'
                    '<listitem><para>two</para></listitem></itemizedlist>\n'
                    '<programlisting>code &lt;here&gt;</programlisting></sect1>\n'
                    % (i, i, i, i % entities, i, (i + 1) % entities))
    os.replace(path + '.part', path)
