#!/usr/bin/env python3
"""Reference seasonal means, written from the textbook definitions: the percent change of each bar
over the bar before it, grouped by the newer bar's local month, ISO weekday, hour (hourly and
4-hour bars only) and quarter, averaged with statistics.fmean. Reads a fixture (JSON, path in
argv[1]): {"zone": IANA zone name, "timeframe": "InstrumentTimeframe.h1", "bars": [[open time in
epoch milliseconds, close], ...] newest first}. Prints {metric id: mean} as JSON."""

import json
import statistics
import sys
from datetime import datetime
from zoneinfo import ZoneInfo


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        fixture = json.load(f)
    zone = ZoneInfo(fixture["zone"])
    hourly = fixture["timeframe"] in ("InstrumentTimeframe.h1", "InstrumentTimeframe.h4")
    bars = fixture["bars"]
    groups = {}
    for (time, close), (_, previous) in zip(bars, bars[1:]):
        local = datetime.fromtimestamp(time / 1000, zone)
        change = (close - previous) / previous * 100
        keys = ["Monthly Seasonality %d" % local.month,
                "Day of Week Seasonality %d" % local.isoweekday(),
                "Quarterly Seasonality %d" % ((local.month - 1) // 3 + 1)]
        if hourly:
            keys.append("Hour of Day Seasonality %d" % local.hour)
        for key in keys:
            groups.setdefault(key, []).append(change)
    print(json.dumps({key: statistics.fmean(changes) for key, changes in groups.items()}))


if __name__ == "__main__":
    main()
