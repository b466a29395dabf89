// docxtemplater filling one document again and again in one warm process, for bench_startup:
// node serve.js TEMPLATE OUTPUT ANCHORS. A fill reads the template, fills {f1} ... {fANCHORS},
// generates the deflated package and writes OUTPUT; ../serve-fills.js asks for them.
'use strict';
const fs = require('fs');
const PizZip = require('pizzip');
const Docxtemplater = require('docxtemplater');

const [input, output, anchorsText] = process.argv.slice(2);
const data = {};
for (let k = 1; k <= Number(anchorsText); ++k) data[`f${k}`] = `Значение поля №${k}`;
const fill = () => {
  const doc = new Docxtemplater(new PizZip(fs.readFileSync(input)), { paragraphLoop: true, linebreaks: true });
  doc.render(data);
  fs.writeFileSync(output, doc.getZip().generate({ type: 'nodebuffer', compression: 'DEFLATE' }));
};
require('../serve-fills.js')(fill);
