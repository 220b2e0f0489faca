// The fight game's library: its components register themselves from their own files.
