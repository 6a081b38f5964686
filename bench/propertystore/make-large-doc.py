#!/usr/bin/env python3
"""Makes a large Word 97 document with LibreOffice: a long text with pictures, several MB.

Usage: make-large-doc.py OUTPUT.doc [PICTURES [WIDTH HEIGHT]]   (default 24 pictures of 320 x 240)
The pictures are PNGs of pseudo-random pixels (a fixed seed), so that they do not compress
and the document is the same on every run. Needs soffice.
"""
import base64, os, random, struct, subprocess, sys, tempfile, zlib

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" '
      'xmlns:dc="http://purl.org/dc/elements/1.1/" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"')


def png(width, height, rng):
    raw = b''.join(b'\0' + bytes(rng.getrandbits(8) for _ in range(width * 3)) for _ in range(height))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    out = os.path.abspath(sys.argv[1])
    pictures = int(sys.argv[2]) if len(sys.argv) > 2 else 24
    width, height = (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) > 4 else (320, 240)
    rng = random.Random(23)
    words = ('property document sector stream summary chain folder title author keyword '
             'comment section value reader writer table figure').split()
    body = []
    for picture in range(pictures):
        for _ in range(60):
            body.append('<text:p>%s.</text:p>' % ' '.join(rng.choice(words) for _ in range(40)))
        data = base64.b64encode(png(width, height, rng)).decode()
        body.append('<text:p><draw:frame draw:name="p%d" text:anchor-type="as-char" svg:width="8cm" svg:height="6cm">'
                    '<draw:image><office:binary-data>%s</office:binary-data></draw:image></draw:frame></text:p>'
                    % (picture, data))
    fodt = ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document %s office:version="1.3" '
            'office:mimetype="application/vnd.oasis.opendocument.text"><office:meta>'
            '<dc:title>Large document</dc:title><dc:subject>Pictures</dc:subject>'
            '<meta:initial-creator>Ann Author</meta:initial-creator><dc:creator>Ed Editor</dc:creator>'
            '<meta:keyword>large</meta:keyword><dc:description>A long text with pictures</dc:description>'
            '<meta:user-defined meta:name="Description" meta:value-type="string">Large</meta:user-defined>'
            '</office:meta><office:body><office:text>%s</office:text></office:body></office:document>\n'
            % (NS, ''.join(body)))
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, 'large.fodt')
        with open(source, 'w') as f:
            f.write(fodt)
        subprocess.run(['soffice', '-env:UserInstallation=file://' + os.path.join(work, 'profile'), '--headless',
                        '--norestore', '--convert-to', 'doc:MS Word 97', '--outdir', work, source],
                       check=True, stdout=subprocess.DEVNULL)
        os.replace(os.path.join(work, 'large.doc'), out)


main()
