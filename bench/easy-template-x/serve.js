// easy-template-x filling one document again and again in one warm process, for
// bench_startup: node serve.js TEMPLATE OUTPUT ANCHORS. The template's tags are {f1} ...
// {fANCHORS}. A fill reads the template, processes it and writes OUTPUT; ../serve-fills.js
// asks for them.
'use strict';
const fs = require('fs');
const { TemplateHandler } = require('easy-template-x');

const [input, output, anchorsText] = process.argv.slice(2);
const data = {};
for (let k = 1; k <= Number(anchorsText); ++k) data[`f${k}`] = `Значение поля №${k}`;
const handler = new TemplateHandler();
const fill = async () => {
  fs.writeFileSync(output, await handler.process(fs.readFileSync(input), data));
};
require('../serve-fills.js')(fill);
