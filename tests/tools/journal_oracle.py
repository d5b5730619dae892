#!/usr/bin/env python3
"""Reference journal analysis, written from the textbook definitions: first-in first-out lots per
symbol and side, running sums, population standard deviation. Reads a fixture (JSON, path in
argv[1]) and prints the results as JSON. Standard library only.

Fixture: {"now", "rates": {code: rate to the journal currency}, "orders": [{"symbol", "side",
"status", "base", "quote", "price", "updated", "quoteAsset"}], "transactions": [{"type", "time",
"symbol", "amount", "currency"}], "periods": [[from or null, to]], "chart": {"from", "to"}}.
Times are epoch milliseconds; decimals are texts."""

import bisect
import json
import statistics
import sys
import time as timing
from collections import deque
from datetime import datetime, timedelta
from decimal import Decimal, getcontext

getcontext().prec = 80
MIN_TIME = -8_640_000_000_000_000
TX_TYPES = {"feeOrCommission": "feeOrCommission", "deposit": "deposit", "withdrawal": "withdraw",
            "dividend": "dividend", "exchange": "exchange"}
EQUITY_TYPES = {"deposit", "withdraw", "feeOrCommission", "trade"}


def pair_trades(orders, rates):
    books = {}
    trades = []
    for order in sorted(orders, key=lambda o: o["updated"]):
        if order["status"] != "filled":
            continue
        price = Decimal(order["price"])
        qty = Decimal(order["base"])
        if qty <= 0:
            qty = Decimal(order["quote"]) / price
        if qty <= 0:
            continue
        book = books.setdefault(order["symbol"], {"side": order["side"], "lots": deque()})
        if not book["lots"] or book["side"] == order["side"]:
            book["side"] = order["side"]
            book["lots"].append([qty, price])
            continue
        rate = rates[order["quoteAsset"]]
        while qty > 0 and book["lots"]:
            lot = book["lots"][0]
            matched = min(qty, lot[0])
            move = price - lot[1] if order["side"] == "sell" else lot[1] - price
            trades.append({"type": "trade", "time": order["updated"], "pnl": float(matched * move) * rate,
                           "symbol": order["symbol"], "amount": 0.0, "raw": 0.0})
            lot[0] -= matched
            qty -= matched
            if lot[0] <= 0:
                book["lots"].popleft()
        if qty > 0:
            book["side"] = order["side"]
            book["lots"].append([qty, price])
    return trades


def analyse(fixture):
    rates = fixture["rates"]
    spots = [{"type": "trade", "time": MIN_TIME, "pnl": 0.0, "symbol": "", "amount": 0.0, "raw": 0.0,
              "opening": True}]
    spots += pair_trades(fixture["orders"], rates)
    for tx in fixture["transactions"]:
        if tx["type"] not in TX_TYPES:
            continue
        raw = Decimal(tx["amount"])
        spots.append({"type": TX_TYPES[tx["type"]], "time": tx["time"], "pnl": 0.0, "symbol": tx["symbol"],
                      "amount": float(raw) * rates[tx["currency"]], "raw": float(raw)})
    spots.sort(key=lambda s: s["time"])
    equity = 0.0
    cumulated = 0.0
    peak = 0.0
    for spot in spots:
        spot["win"] = spot["type"] == "trade" and spot["pnl"] >= 0
        spot["equity"] = 0.0
        spot["ddAbs"] = 0.0
        spot["ddRel"] = 0.0
        if spot.get("opening"):
            continue
        if spot["type"] == "trade":
            equity += spot["pnl"]
        elif spot["type"] in ("deposit", "withdraw", "exchange", "feeOrCommission"):
            equity += spot["amount"]
        spot["equity"] = equity
        cumulated += spot["pnl"]
        peak = max(peak, cumulated)
        spot["ddAbs"] = peak - cumulated
        if peak != 0:
            spot["ddRel"] = (peak - cumulated) / peak
    return spots


def in_range(times, start, end):
    first = 0 if start is None else bisect.bisect_right(times, start)
    last = len(times) if end is None else bisect.bisect_right(times, end)
    return first, max(first, last)


def risk_score(pnls):
    if not pnls:
        return 3.0 + 0.0
    mean = statistics.fmean(pnls)
    sigma = statistics.pstdev(pnls)
    ratio = mean / sigma if sigma != 0 else 0.0
    cumulated = peak = worst = 0.0
    for pnl in pnls:
        cumulated += pnl
        peak = max(peak, cumulated)
        drop = (peak - cumulated) / peak if peak != 0 else (float("inf") if cumulated < 0 else 0.0)
        worst = max(worst, drop)
    clamp = lambda v, lo, hi: min(max(v, lo), hi)
    return (clamp(sigma / 500, 0, 1) * 10 * 0.3 + (1 - clamp(ratio / 2, 0, 1)) * 10 * 0.3
            + clamp(worst * 100, 0, 100) / 10 * 0.4)


def digests(window):
    table = {}
    for spot in window:
        if spot["type"] == "dividend":
            table.setdefault(spot["symbol"], new_digest(spot["symbol"]))["dividends"] += spot["raw"]
        elif spot["type"] == "trade":
            entry = table.setdefault(spot["symbol"], new_digest(spot["symbol"]))
            entry["profit" if spot["win"] else "loss"] += spot["pnl"]
            entry["wins" if spot["win"] else "losses"] += 1
    entries = list(table.values())
    total = 0.0
    for entry in entries:
        total += entry["profit"]
    if total > 0:
        for entry in entries:
            entry["share"] = (entry["profit"] + entry["loss"]) / total
    return sorted(entries, key=lambda e: -e["profit"])


def new_digest(symbol):
    return {"symbol": symbol, "dividends": 0.0, "profit": 0.0, "loss": 0.0, "wins": 0, "losses": 0, "share": 0.0}


def value_at(spots, times, when, types):
    index = bisect.bisect_right(times, when)
    while index > 0:
        index -= 1
        if spots[index]["type"] in types:
            return spots[index]["equity"]
    return 0.0


def period_figures(spots, times, start, end):
    first, last = in_range(times, start, end)
    window = [s for s in spots[first:last] if not s.get("opening")]
    trades = [s for s in window if s["type"] == "trade"]
    realized = 0.0
    wins = 0.0
    for spot in trades:
        realized += spot["pnl"]
        wins += 1.0 if spot["win"] else 0.0
    fees = 0.0
    deposits = 0.0
    for spot in window:
        if spot["type"] == "feeOrCommission":
            fees += spot["amount"]
        elif spot["type"] == "deposit":
            deposits += spot["amount"]
    return {
        "realized": realized,
        "fees": fees,
        "deposits": deposits,
        "count": len(trades),
        "avg": realized / len(trades) if trades else 0.0,
        "winRate": wins / len(trades) if trades else 0.0,
        "equity": value_at(spots, times, end, EQUITY_TYPES),
        "best": max([0.0] + [s["pnl"] for s in trades]),
        "worst": min([0.0] + [s["pnl"] for s in trades]),
        "risk": risk_score([s["pnl"] for s in trades]),
        "digests": digests(window),
    }


def local_midnight(day):
    """The first instant of a local calendar day (after the gap when its midnight is skipped)."""
    return int(datetime(day.year, day.month, day.day).timestamp() * 1000)


def day_chart(spots, times, start, end, only_cumulated):
    day = datetime.fromtimestamp(start / 1000).date()
    first_bucket = local_midnight(day)
    last_instant = local_midnight(datetime.fromtimestamp(end / 1000).date() + timedelta(days=1)) - 1
    cumulated, fees, equity = [], [], []
    running = 0.0
    position = bisect.bisect_right(times, first_bucket)
    bucket = first_bucket
    while bucket <= last_instant:
        day += timedelta(days=1)
        following = local_midnight(day)
        stop = bisect.bisect_right(times, following)
        fee_sum = 0.0
        if not only_cumulated:
            for spot in spots[bisect.bisect_right(times, bucket):stop]:
                if spot["type"] == "feeOrCommission" and not spot.get("opening"):
                    fee_sum += spot["amount"]
            equity.append(value_at(spots, times, following, EQUITY_TYPES))
        for spot in spots[position:stop]:
            if spot["type"] == "trade" and not spot.get("opening"):
                running += spot["pnl"]
        position = stop
        cumulated.append(running)
        fees.append(fee_sum)
        bucket = following
    return {"start": first_bucket, "cumulatedPnl": cumulated, "fees": fees, "equity": equity}


def main():
    with open(sys.argv[1], encoding="utf-8") as source:
        fixture = json.load(source)
    began = timing.perf_counter()
    spots = analyse(fixture)
    times = [s["time"] for s in spots]
    periods = [period_figures(spots, times, start, end) for start, end in fixture.get("periods", [])]
    analysed = timing.perf_counter()
    analysis_seconds = analysed - began
    # The chart is quick: the median of five runs, as the bench takes its own.
    chart, chart_runs = None, []
    for _ in range(5 if "chart" in fixture else 0):
        drawn = timing.perf_counter()
        chart = day_chart(spots, times, fixture["chart"]["from"], fixture["chart"]["to"],
                          fixture["chart"].get("only") == "cumulated")
        chart_runs.append(timing.perf_counter() - drawn)
    chart_seconds = sorted(chart_runs)[len(chart_runs) // 2] if chart_runs else 0.0
    counted = [s for s in spots if not s.get("opening")]
    json.dump({
        "spots": [{"type": s["type"], "time": s["time"], "pnl": s["pnl"], "equity": s["equity"], "ddAbs": s["ddAbs"],
                   "ddRel": s["ddRel"], "win": s["win"]} for s in counted],
        "periods": periods,
        "chart": chart,
        "seconds": {"analysis": analysis_seconds, "chart": chart_seconds},
    }, sys.stdout)


if __name__ == "__main__":
    main()
