#!/usr/bin/env python3
"""Prints every benchmark figure beside its floor as a Markdown table.

    report.py GRAPHICS.json WINDOW.json WHOLE-PROCESS.txt

The in-process figures are medians of Google Benchmark's repetitions (CPU time of the whole
process: the machine is shared, so wall-clock time mostly measures the neighbours). The
whole-process figures are the median over rounds of each round's ratio, the figure and its
floor having run one after the other.
"""
import json
import statistics
import sys
from collections import defaultdict


def read_benchmarks(path):
    """Maps each benchmark's name to the median CPU time of its repetitions, or to the error it
    stopped with."""
    with open(path) as f:
        data = json.load(f)
    times, errors, unit = defaultdict(list), {}, {}
    for run in data.get("benchmarks", []):
        name = run["run_name"].replace("/process_time", "").replace("/real_time", "")
        if run.get("error_occurred"):
            errors[name] = run.get("error_message", "error")
        elif run.get("run_type", "iteration") == "iteration":
            times[name].append(run["cpu_time"])
            unit[name] = run.get("time_unit", "ns")
            # Counters a benchmark times itself, named "what_unit": "stretched_us".
            for key, value in run.items():
                if key.endswith(("_us", "_ms", "_ns")) and isinstance(value, (int, float)):
                    times[f"{name}:{key}"].append(value)
                    unit[f"{name}:{key}"] = key.rsplit("_", 1)[1]
    return {name: statistics.median(t) for name, t in times.items()}, errors, unit


def quantity(value, unit):
    """A value for the table: whole numbers from 100 up, three significant digits below."""
    text = f"{value:,.0f}" if value >= 100 else f"{value:.3g}"
    return f"{text} {unit}"


def read_rounds(path):
    """Maps each whole-process key to its values, one per round, in round order."""
    rounds = defaultdict(list)
    try:
        with open(path) as f:
            for line in f:
                parts = line.split()
                if len(parts) == 2:
                    rounds[parts[0]].append(float(parts[1]))
    except FileNotFoundError:
        pass
    return rounds


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    medians, errors, units = {}, {}, {}
    for path in sys.argv[1:3]:
        try:
            m, e, u = read_benchmarks(path)
        except (OSError, ValueError) as problem:
            print(f"report: cannot read {path}: {problem}", file=sys.stderr)
            continue
        medians.update(m)
        errors.update(e)
        units.update(u)
    rounds = read_rounds(sys.argv[3])
    rows = []

    def in_process(figure, name, floor_name, goal):
        if name in errors:
            rows.append((figure, "failed: " + errors[name], "", "", goal, "no"))
            return
        if name not in medians or floor_name not in medians:
            rows.append((figure, "not measured", "", "", goal, "?"))
            return
        value, floor = medians[name], medians[floor_name]
        unit = units.get(name, "")
        ratio = value / floor
        rows.append((figure, quantity(value, unit), quantity(floor, unit), f"{ratio:.2f}x",
                     goal, "yes" if ratio <= goal else "no"))

    def whole(figure, key, floor_of, unit, goal, note=""):
        values = rounds.get(key, [])
        floors = floor_of()
        n = min(len(values), len(floors))
        if n == 0:
            rows.append((figure, "not measured", "", "", goal, "?"))
            return
        ratio = statistics.median(values[i] / floors[i] for i in range(n))
        met = "-" if goal is None else "yes" if ratio <= goal else "no"
        rows.append((figure, quantity(statistics.median(values[:n]), unit) + note,
                     quantity(statistics.median(floors[:n]), unit), f"{ratio:.2f}x", goal, met))

    def rss_floor():
        bare = rounds.get("rss_bare_peak_rss_kb", [])
        bitmap = rounds.get("rss_picture_bitmap_bytes", [])
        return [b + m / 1024 for b, m in zip(bare, bitmap)]

    def paints_note(key="cpu_form_paints"):
        form = rounds.get(key, [])
        movie = rounds.get("cpu_movie_paints", [])
        if not form or not movie:
            return ""
        return f" ({statistics.median(form):.0f} vs {statistics.median(movie):.0f} paints)"

    whole("start-up to the window mapped and painted (Xvfb)", "startup_program_painted_ms",
          lambda: rounds.get("startup_bare_painted_ms", []), "ms", 1.2)
    whole("(reference) start-up against the content floor (stock widgets, same texts and fonts)",
          "startup_program_painted_ms", lambda: rounds.get("startup_content_painted_ms", []),
          "ms", None)
    whole("(reference) start-up of the content floor against the bare window",
          "startup_content_painted_ms", lambda: rounds.get("startup_bare_painted_ms", []), "ms",
          None)
    whole("(reference) start-up against a bare window with one QLabel",
          "startup_program_painted_ms", lambda: rounds.get("startup_label_painted_ms", []), "ms",
          None)
    whole("(reference) CPU time of the start-up against the bare window", "startup_program_cpu_ms",
          lambda: rounds.get("startup_bare_cpu_ms", []), "ms", None)
    millions = lambda key: [v / 1e6 for v in rounds.get(key, [])]
    rounds["ir_program_m"], rounds["ir_content_m"] = millions("ir_program"), millions("ir_content")
    rounds["ir_bare_m"], rounds["ir_lazy_m"] = millions("ir_bare"), millions("ir_lazy")
    whole("(reference) instructions to the first paint (callgrind) against the content floor",
          "ir_program_m", lambda: rounds.get("ir_content_m", []), "M", None)
    whole("(reference) instructions to the first paint: the content floor against the bare window",
          "ir_content_m", lambda: rounds.get("ir_bare_m", []), "M", None)
    whole("instructions to the first paint: symbols bound at start (-z now) against lazily",
          "ir_program_m", lambda: rounds.get("ir_lazy_m", []), "M", 1.02)
    in_process("24 MP JPEG: load + first draw", "JpegLoadAndFirstDraw", "LibjpegAlone", 1.10)
    in_process("GIF 300 x 640x480: load", "GifLoad/300", "GifSlurp/300", 1.3)
    in_process("GIF 200 x 640x480: load", "GifLoad/200", "GifSlurp/200", 1.3)
    in_process("stretched repaint of the preview, 24 MP", "PreviewRepaint:stretched_us",
               "PreviewRepaint:unstretched_us", 1.5)
    whole("peak RSS after loading and drawing the 24 MP JPEG", "rss_picture_peak_rss_kb",
          rss_floor, "KB", 1.10)
    whole("CPU time of the 50 fps GIF in the preview box", "cpu_form_cpu_ms",
          lambda: rounds.get("cpu_movie_cpu_ms", []), "ms", 1.0, paints_note())
    whole("(reference) the same at 8 bits per pixel (216 colours, dithered)", "cpu_form8_cpu_ms",
          lambda: rounds.get("cpu_movie_cpu_ms", []), "ms", None, paints_note("cpu_form8_paints"))
    in_process("10,000 scroll bar changes with code text and repaint",
               "ScrollBarMovesInMainWindow", "ScrollBarMovesInBareWindow", 2.0)

    print("| figure | measured | floor | ratio | goal | met |")
    print("|---|---|---|---|---|---|")
    for figure, value, floor, ratio, goal, met in rows:
        limit = "-" if goal is None else f"<= {goal}x"
        print(f"| {figure} | {value} | {floor} | {ratio} | {limit} | {met} |")


if __name__ == "__main__":
    main()
