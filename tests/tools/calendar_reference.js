// Month facts for the date range picker's tests, from date-fns and the platform's Intl data:
// one line per month from 1900 to 2100 ("year month weekdayOfDay1 days rows title", rows being
// ceil(days / 7) + 1), then the abbreviated US English weekday names, Sunday first.
const { getDay, getDaysInMonth, startOfMonth } = require('date-fns');

const title = new Intl.DateTimeFormat('en-US', { year: 'numeric', month: 'short' });
const weekday = new Intl.DateTimeFormat('en-US', { weekday: 'short' });
const lines = [];
for (let year = 1900; year <= 2100; year++) {
  for (let month = 0; month < 12; month++) {
    const first = startOfMonth(new Date(year, month, 15));
    const days = getDaysInMonth(first);
    lines.push([year, month + 1, getDay(first), days, Math.ceil(days / 7) + 1, title.format(first)].join('\t'));
  }
}
// 7 January 2024 is a Sunday.
const names = [];
for (let i = 0; i < 7; i++) names.push(weekday.format(new Date(2024, 0, 7 + i)));
lines.push(names.join('\t'));
process.stdout.write(lines.join('\n') + '\n');
