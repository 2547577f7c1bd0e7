-- Grail board of the collector's tests.
-- Texts are Latin-1. grail_stamp(year, month, day) gives Grail minutes.

INSERT INTO users (id, first_name, middle_name, last_name, alias, city) VALUES
  (1, 'ÖSTEN', '', 'LINDÉN', 'osten', 'Malmö'),
  (2, 'DIVU-LENA', '', 'ÅKESSON', 'divu', 'Göteborg'),
  (3, 'piet', '', 'van der berg', 'dutch', 'Utrecht'),
  (6, 'ÆSA', '', 'HØJGAARD', 'aesa', 'Tórshavn'),
  (12, 'Dova', '', 'Daru', 'dova', 'Oulu'),
  (-5, 'Board', '', 'Robot', 'robot', ''),
  (1000, 'Kilo', '', 'User', 'kilo', ''),
  (10000, 'Myria', '', 'User', 'myria', '');

-- Conference 2 has no subjects and is never offered.
INSERT INTO conferences (id, name) VALUES
  (1, 'Main board'),
  (2, 'No subjects here'),
  (3, 'Files'),
  (4, 'Chains'),
  (12345, 'Big numbers');

INSERT INTO subjects (id, conference_id, name) VALUES
  (1, 1, 'Welcome'),
  (2, 1, 'Rules'),
  (6, 3, 'Uploads'),
  (7, 4, 'Broken chain'),
  (23456, 12345, 'Five digits');

-- Welcome: the chain 7 (next 9), 8 (next -1), 9 (next 8) is written 7, 9, 8.
-- Uploads: one subject with two messages, to all and from an unknown sender.
-- Broken chain: 22 names 20, which has gone by then; the last message left
-- (23) follows, and 21 starts the rest.
INSERT INTO messages (id, subject_id, written, next_id, to_id, from_id, title, body) VALUES
  (7, 1, 100, 9, -2, 1, 'First', 'Hello all'),
  (8, 1, 200, -1, 12, -1, 'Third', 'Who am I?'),
  (9, 1, 300, 8, 1, 2, 'Second', 'Hej Östen' || char(10)),
  (10, 6, 400, 11, -2, 3, 'New files', 'New files are up.'),
  (11, 6, 500, -1, 2, -1, 'Re: New files', 'Thanks!'),
  (20, 7, 600, 22, -2, 1, 'One', 'one'),
  (21, 7, 700, -1, -2, 1, 'Two', 'two'),
  (22, 7, 800, 20, -2, 1, 'Three', 'three'),
  (23, 7, 900, -1, -2, 1, 'Four', 'four'),
  (30000, 23456, 1000, -1, 10000, 1000, 'Big', 'big ids');

-- Archive is empty.
INSERT INTO libraries (id, conference_id, writable, name, path) VALUES
  (1, 3, 1, 'Uploads', 'C:\VURUD\UPLOAD'),
  (2, 3, 0, 'Archive', 'C:\VURUD\ARCHIVE'),
  (3, 1, 0, 'Dates', 'D:\DATES');

INSERT INTO files (id, library_id, downloads, uploader_id, uploaded, size, name, description) VALUES
  (1, 1, -2, -1, grail_stamp(1995, 6, 1), 1000, 'ZERO.TXT', '???'),
  (2, 1, 300, 3, grail_stamp(1996, 12, 30), 2000, 'LATE.ZIP', '??? none given'),
  (3, 1, 7, 12, grail_stamp(1996, 2, 14), 3000, 'FEB.ZIP', '?? two marks'),
  (4, 3, 1, 12, grail_stamp(1996, 1, 20), 100, 'JAN20.ZIP', 'January'),
  (5, 3, 2, 3, grail_stamp(1996, 2, 5), 200, 'FEB05.ZIP', 'February'),
  (6, 3, 3, 12, grail_stamp(1996, 2, 11), 300, 'FEB11.ZIP', 'Too late'),
  (7, 3, 4, 1, grail_stamp(1996, 1, 25), 400, 'ABCDEFGHIJKLMNOP.ZIP', 'A long name');

-- User 3 only ever sent mail; -5 is no user of the list; 1000 is not
-- 10000, although "10000" begins with "1000".
INSERT INTO mail (id, to_id, from_id, sent, received, subject, body) VALUES
  (1, 2, 1, grail_stamp(1996, 3, 12, 10, 0), grail_stamp(1996, 3, 13, 8, 0), 'Meeting', 'Friday?'),
  (2, 1, 12, grail_stamp(1997, 1, 2), grail_stamp(1997, 1, 3), 'Files', 'Thanks.' || char(10)),
  (3, 1, 3, grail_stamp(1996, 4, 1), grail_stamp(1996, 4, 2), 'Hello', 'Hi there'),
  (4, -5, 2, grail_stamp(1996, 5, 1), grail_stamp(1996, 5, 1), 'Robot', 'beep'),
  (5, 10000, 1000, grail_stamp(1996, 6, 1), grail_stamp(1996, 6, 2), 'Big', 'big');
