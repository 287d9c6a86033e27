// The page kept for use without a network (a classroom, a gallery, a train): every file of the
// page is kept when it is fetched, and given from the kept copy when the network does not answer.
// The network comes first, so an update of the page reaches its users on their next visit.
'use strict';
const kKept = 'glyphorama-page';
const kFiles = ['./', 'index.html', 'performance.js', 'glyphorama.js', 'glyphorama.wasm', 'glyphorama.svg', 'glyphorama.webmanifest'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kKept).then((kept) => kept.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.open(kKept).then((kept) => kept.put(request, copy)));
    }
    return response;
  }, () => caches.open(kKept).then((kept) => kept.match(request, { ignoreSearch: true }))
    .then((kept) => kept || Response.error())));
});
