// The layer as one shared library: the panel and the add-ons it loads use this one copy,
// so a replicant and its host share every registry, the roster link and the display.
