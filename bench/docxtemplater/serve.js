// docxtemplater filling one document again and again in one warm process, for bench_startup:
// node serve.js TEMPLATE OUTPUT ANCHORS. Each line N on standard input: N fills (read the
// template, fill {f1} ... {fANCHORS}, generate the deflated package, write OUTPUT); answers
// one line, the milliseconds per fill.
'use strict';
const fs = require('fs');
const readline = require('readline');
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
readline.createInterface({ input: process.stdin }).on('line', (line) => {
  const count = Number(line);
  const start = process.hrtime.bigint();
  for (let i = 0; i < count; ++i) fill();
  console.log(Number(process.hrtime.bigint() - start) / 1e6 / count);
});
