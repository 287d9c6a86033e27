// The glue between the program's performances (web_performance.cpp) and the page's side of them
// (performance.js, window.GlyphoramaPerformance): the recorded script handed to the page, a
// script or a link handed to the program, a line said on the page.
mergeInto(LibraryManager.library, {
  // 0 when the address held a link that was refused.
  web_performance_connect: function() {
    var page = window.GlyphoramaPerformance;
    if (!page) return 1;
    return page.connect({
      // Hands the text to the program: 1 when it will play, 0 when it was refused (said).
      play: function(text, isLink) {
        var size = lengthBytesUTF8(text), bytes = _WebIncoming(size);
        if (!bytes) return 0;
        stringToUTF8(text, bytes, size + 1);
        return _WebPlay(isLink ? 1 : 0);
      },
      // The compact form of a script (performance_link.h), as bytes.
      compact: function(text) {
        var size = lengthBytesUTF8(text), bytes = _WebIncoming(size);
        if (!bytes) return null;
        stringToUTF8(text, bytes, size + 1);
        var compactSize = _WebCompact(), compact = _WebCompactBytes();
        return HEAPU8.slice(compact, compact + compactSize);
      },
    });
  },

  web_performance_ended: function(script, size) {
    var page = window.GlyphoramaPerformance;
    if (page) page.ended(UTF8ToString(script, size));
  },

  web_performance_say: function(line) {
    var page = window.GlyphoramaPerformance;
    if (page) page.say(UTF8ToString(line));
  },
});
