// Placeholder translation unit so the library exists before the engine lands.
