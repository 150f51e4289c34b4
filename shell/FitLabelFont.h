#pragma once

class QLabel;

// Shrinks a label's font one point at a time until its caption fits its width
// (never below 1 point). Translated captions can be longer than the English ones.
void FitLabelFont(QLabel *label);
