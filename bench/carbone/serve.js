// carbone filling one document again and again in one warm process, for bench_startup:
// node serve.js TEMPLATE OUTPUT ANCHORS. The template's tags are {d.f1} ... {d.fANCHORS}. A
// fill renders the template file and writes OUTPUT, without conversion (so no LibreOffice);
// ../serve-fills.js asks for them.
'use strict';
const fs = require('fs');
const util = require('util');
const carbone = require('carbone');

const [input, output, anchorsText] = process.argv.slice(2);
const data = {};
for (let k = 1; k <= Number(anchorsText); ++k) data[`f${k}`] = `Значение поля №${k}`;
const render = util.promisify(carbone.render);
const fill = async () => {
  fs.writeFileSync(output, await render(input, data));
};
require('../serve-fills.js')(fill);
