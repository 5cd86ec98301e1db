// The benchmark's baseline: a page that does the least a page can do per
// key, setting one span's text, with the same waiting marks as adq's page.
const screen = document.getElementById('screen');
const text = document.getElementById('text');
let keys = 0;
text.textContent = 'waiting';
performance.mark('adq-first-page');
screen.dataset.state = 'waiting';
document.addEventListener('keydown', (event) => {
  event.preventDefault();
  text.textContent = `key ${++keys}: ${event.key}`;
});
