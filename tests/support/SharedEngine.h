#pragma once

class EspeakEngine;

// The test program's one speech engine, started on first use and shared by every voice.
EspeakEngine &sharedEngine();
