// carbone filling one document again and again in one warm process, for bench_startup:
// node serve.js TEMPLATE OUTPUT ANCHORS. The template's tags are {d.f1} ... {d.fANCHORS}.
// Each line N on standard input: N fills (render the template file, write OUTPUT); answers
// one line, the milliseconds per fill. No conversion, so no LibreOffice.
'use strict';
const fs = require('fs');
const readline = require('readline');
const util = require('util');
const carbone = require('carbone');

const [input, output, anchorsText] = process.argv.slice(2);
const data = {};
for (let k = 1; k <= Number(anchorsText); ++k) data[`f${k}`] = `Значение поля №${k}`;
const render = util.promisify(carbone.render);
const fill = async () => {
  fs.writeFileSync(output, await render(input, data));
};
const lines = readline.createInterface({ input: process.stdin });
(async () => {
  for await (const line of lines) {
    const count = Number(line);
    const start = process.hrtime.bigint();
    for (let i = 0; i < count; ++i) await fill();
    console.log(Number(process.hrtime.bigint() - start) / 1e6 / count);
  }
})();
