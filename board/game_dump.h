// The board's and the clock's part of the drive script's state dump.
#pragma once

#include <string>

// JSON object members, one per line, indented by two spaces, separated by
// commas, with no comma before the first or after the last:
//   "score": n,
//   "columns": n, "rows": n,
//   "cells": [[color, state], ...] row-major,
//   "selected": [column, row] or null,
//   "inFlight": {"color": c, "x": x, "y": y, "target": [column, row]} or null,
//   "clock": [hours, minutes, seconds]
std::string DumpBoardJsonFields();
