#!/usr/bin/env node
// Generates the lunar calendar data of the program for the solar dates
// 1900-01-31 (the first day of lunar year 1900) to 2100-12-31:
//   src/core/LunarData.cpp        one row per lunar year: its first day, leap month, month lengths
//   tests/core/lunar_months.inc   the first day of every lunar month, for the full-range test
//                                 (string literals, included by the test)
//
// The calendar comes from lunar-javascript (new moons and solar terms computed
// with the corrections that reproduce the published Chinese calendar). Every
// day of the range is checked against two independent libraries, solarlunar
// (a month-length table) and date-chinese (an astronomical computation): the
// script stops when a day's month or day is confirmed by neither of them, or
// when a well-known leap month or date below comes out otherwise.
//
// Usage (the packages are needed only here, never by the program):
//   npm install --prefix /tmp/lunar lunar-javascript@1.7.7 solarlunar@3.1.0 date-chinese@2.1.4
//   NODE_PATH=/tmp/lunar/node_modules node tools/gen_lunar.js .
'use strict';

const fs = require('fs');
const path = require('path');
const { Solar } = require('lunar-javascript');
const solarlunarModule = require('solarlunar');
const solarlunar = solarlunarModule.default || solarlunarModule;
const dateChinese = require('date-chinese');
const CalendarChinese = dateChinese.CalendarChinese || dateChinese;

const FIRST_YEAR = 1900;
const LAST_YEAR = 2100;
const DAY_MS = 86400000;
const UNIX_EPOCH_JDN = 2440588; // Julian day number of 1970-01-01

// Leap months of the published calendar that are quoted everywhere.
const KNOWN_LEAP = {
  1900: 8, 1903: 5, 1906: 4, 1917: 2, 1922: 5, 1933: 5, 1957: 8, 1984: 10, 1987: 6, 1995: 8,
  2001: 4, 2004: 2, 2006: 7, 2009: 5, 2012: 4, 2014: 9, 2017: 6, 2020: 4, 2023: 2, 2025: 6,
  2028: 5, 2031: 3, 2033: 11,
};
// Solar date -> lunar [month, leap, day] of the published calendar.
const KNOWN_DAYS = {
  '1900-01-31': [1, false, 1], '2024-02-10': [1, false, 1], '2024-09-17': [8, false, 15],
  '2023-03-22': [2, true, 1], '2020-05-23': [4, true, 1], '2025-07-25': [6, true, 1],
  '2018-11-08': [10, false, 1], '2018-12-07': [11, false, 1], '2025-04-07': [3, false, 10],
  '2025-04-28': [4, false, 1], '2033-12-22': [11, true, 1], '1987-07-26': [6, true, 1],
};

const pad = (n) => String(n).padStart(2, '0');
const iso = (d) => `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`;
const jdn = (d) => Math.floor(d.getTime() / DAY_MS) + UNIX_EPOCH_JDN;

function fail(message) {
  process.stderr.write(`gen_lunar: ${message}\n`);
  process.exit(1);
}

function main() {
  const root = process.argv[2] || '.';
  const dc = new CalendarChinese();
  const disagree = { solarlunar: {}, 'date-chinese': {} };
  const count = (which, year) => { disagree[which][year] = (disagree[which][year] || 0) + 1; };

  // Every month's first day, in order: {jdn, date, year, month, leap}.
  const starts = [];
  const end = Date.UTC(LAST_YEAR, 11, 31);
  let days = 0;
  for (let t = Date.UTC(FIRST_YEAR, 0, 31); t <= end; t += DAY_MS) {
    const d = new Date(t);
    const y = d.getUTCFullYear(), m = d.getUTCMonth() + 1, day = d.getUTCDate();
    const l = Solar.fromYmd(y, m, day).getLunar();
    const mine = [Math.abs(l.getMonth()), l.getMonth() < 0, l.getDay()];

    const s = solarlunar.solar2lunar(y, m, day);
    const bySolarlunar = [s.lMonth, !!s.isLeap, s.lDay];
    dc.fromGregorian(y, m, day);
    const byDateChinese = [dc.month, !!dc.leap, dc.day];
    const sameA = mine.join() === bySolarlunar.join();
    const sameB = mine.join() === byDateChinese.join();
    if (!sameA) count('solarlunar', y);
    if (!sameB) count('date-chinese', y);
    if (!sameA && !sameB) fail(`${iso(d)}: ${mine} confirmed by no other source`);

    const known = KNOWN_DAYS[iso(d)];
    if (known && known.join() !== mine.join()) fail(`${iso(d)}: ${mine}, published ${known}`);

    if (mine[2] === 1 || starts.length === 0) {
      if (mine[2] !== 1) fail('the range must start on the first day of a month');
      starts.push({ jdn: jdn(d), date: iso(d), year: l.getYear(), month: mine[0], leap: mine[1] });
    }
    ++days;
  }

  // One row per lunar year.
  const rows = [];
  for (let i = 0; i < starts.length; ++i) {
    const st = starts[i];
    const next = i + 1 < starts.length ? starts[i + 1].jdn : null;
    if (st.month === 1 && !st.leap) rows.push({ year: st.year, start: st, months: [], leap: 0 });
    const row = rows[rows.length - 1];
    if (!row || row.year !== st.year) fail(`month ${st.date} outside its year`);
    // The last month of the range runs past 2100-12-31: take its length from the library.
    const length = next !== null ? next - st.jdn : lastMonthLength(st);
    if (length !== 29 && length !== 30) fail(`month at ${st.date} has ${length} days`);
    if (st.leap) row.leap = st.month;
    row.months.push(length);
  }
  if (rows[0].year !== FIRST_YEAR || rows[rows.length - 1].year !== LAST_YEAR) fail('year range');
  for (const row of rows) {
    if (row.months.length !== (row.leap ? 13 : 12)) fail(`year ${row.year} has ${row.months.length} months`);
    if (row.year in KNOWN_LEAP && KNOWN_LEAP[row.year] !== row.leap)
      fail(`year ${row.year}: leap month ${row.leap}, published ${KNOWN_LEAP[row.year]}`);
  }

  writeData(path.join(root, 'src/core/LunarData.cpp'), rows, days, disagree);
  writeMonths(path.join(root, 'tests/core/lunar_months.inc'), starts);
  process.stderr.write(`gen_lunar: ${days} days, ${rows.length} years, ${starts.length} months\n`);
  for (const [which, years] of Object.entries(disagree))
    process.stderr.write(`  other than ${which} on ${JSON.stringify(years)}\n`);
}

function lastMonthLength(st) {
  // Walk forward from the month's first day to the next first day.
  for (let n = 1; n <= 31; ++n) {
    const d = new Date((st.jdn + n - UNIX_EPOCH_JDN) * DAY_MS);
    if (Solar.fromYmd(d.getUTCFullYear(), d.getUTCMonth() + 1, d.getUTCDate()).getLunar().getDay() === 1)
      return n;
  }
  return 0;
}

function summary(byYear) {
  const years = Object.keys(byYear);
  const total = years.reduce((sum, y) => sum + byYear[y], 0);
  return total === 0 ? 'every day' : `all but ${total} days (in ${years.join(', ')})`;
}

function writeData(file, rows, days, disagree) {
  const out = [];
  out.push('// Generated by tools/gen_lunar.js from lunar-javascript 1.7.7. Do not edit.');
  out.push(`// Checked on each of the ${days} days from 1900-01-31 to 2100-12-31: it agrees with`);
  out.push(`// solarlunar 3.1.0 on ${summary(disagree.solarlunar)} and with date-chinese 2.1.4`);
  out.push(`// on ${summary(disagree['date-chinese'])}; on every day at least one of them agrees.`);
  out.push('#include "core/LunarData.h"');
  out.push('');
  out.push('namespace LunarData {');
  out.push('');
  out.push('// {Julian day number of the first day, month lengths (bit i set: month i has 30 days), leap month}');
  out.push('const Year Years[YearCount] = {');
  for (const row of rows) {
    let bits = 0;
    row.months.forEach((len, i) => { if (len === 30) bits |= 1 << i; });
    const hex = '0x' + bits.toString(16).toUpperCase().padStart(4, '0');
    const note = row.leap ? `, leap ${row.leap}` : '';
    out.push(`    {${row.start.jdn}, ${hex}, ${row.leap}}, // ${row.year}: ${row.start.date}${note}`);
  }
  out.push('};');
  out.push('');
  out.push('} // namespace LunarData');
  fs.writeFileSync(file, out.join('\n') + '\n');
}

function writeMonths(file, starts) {
  const out = ['// The first day of every lunar month from 1900-01-31 to 2100-12-31 (tools/gen_lunar.js):',
    '// solar date, lunar month, "leap" for a leap month.'];
  for (const st of starts) out.push(`"${st.date} ${st.month}${st.leap ? ' leap' : ''}",`);
  fs.writeFileSync(file, out.join('\n') + '\n');
}

main();
