-- A sample board for grail-server: conferences and subjects, message chains,
-- file libraries over a few years, users with Nordic names, private mail.
--
--   grail-server --db board.db --seed examples/grail/seed.sql
--
-- grail-server makes the tables itself and runs this file once, into a new
-- database. Texts are Latin-1 bytes, as Grail keeps them. Time stamps are
-- Grail's minutes, written with grail_stamp(year, month, day, hour, minute),
-- a function grail-server provides. A user id of -1 is an unknown or sysop
-- sender; a recipient id below -1 addresses a message to all.

INSERT INTO users (id, first_name, middle_name, last_name, alias, city) VALUES
  (1, 'ÖSTEN', '', 'LINDÉN', 'Osten', 'Malmö'),
  (2, 'DIVU-LENA', '', 'ÅKESSON', 'Divu', 'Göteborg'),
  (3, 'piet', '', 'van der berg', 'Dutchman', 'Utrecht'),
  (4, 'sean', '', 'o''neil', 'Irish', 'Cork'),
  (5, 'jean  paul', '', 'sørensen', 'JP', 'Århus'),
  (6, 'ÆSA', '', 'HØJGAARD', 'Aesa', 'Tórshavn'),
  (7, 'BIRGITTA', 'E', 'ÖHMAN', 'Bigge', 'Umeå'),
  (8, 'kari', '', 'nordmann', 'Kari', 'Bergen'),
  (12, 'Dova', '', 'Daru', 'Dova', 'Oulu');

INSERT INTO conferences (id, name) VALUES
  (1, 'Main board'),
  (2, 'Programming'),
  (3, 'Nordic chat'),
  (4, 'Empty conference'),
  (5, 'Announcements');

INSERT INTO subjects (id, conference_id, name) VALUES
  (1, 1, 'Welcome'),
  (2, 1, 'Board rules'),
  (3, 2, 'C compilers'),
  (4, 2, 'DDE questions'),
  (5, 3, 'Midsommar'),
  (6, 3, 'Väder och vind'),
  (7, 5, 'New files');

-- Subject 1: the chain 7 -> 9 -> 8 (written in that order).
-- Subject 3: a chain whose next id names a message that is not there.
INSERT INTO messages (id, subject_id, written, next_id, to_id, from_id, title, body) VALUES
  (7, 1, grail_stamp(1996, 3, 1, 9, 30), 9, -2, 1, 'Welcome',
   'Welcome to the board, everybody!' || char(10) || 'Östen'),
  (8, 1, grail_stamp(1996, 3, 2, 18, 5), -1, 1, -1, 'Re: Welcome',
   'Thanks from somebody who did not log in.'),
  (9, 1, grail_stamp(1996, 3, 1, 21, 0), 8, 1, 2, 'Re: Welcome',
   'Tack Östen, nice to be here.' || char(10)),
  (10, 2, grail_stamp(1996, 4, 11, 12, 0), -1, -2, 12, 'Rules',
   'No flaming, no warez, be nice.'),
  (11, 3, grail_stamp(1995, 11, 20, 10, 0), 13, 4, 3, 'Which compiler?',
   'Which C compiler do you use for Windows 3.1?'),
  (12, 3, grail_stamp(1995, 11, 21, 8, 15), -1, 3, 4, 'Re: Which compiler?',
   'A Borland one, with OWL.'),
  (14, 4, grail_stamp(1996, 1, 5, 23, 59), -1, -2, 5, 'WM_DDE_ACK',
   'Who frees the atoms of an acknowledgement?'),
  (15, 5, grail_stamp(1996, 6, 21, 20, 0), 16, -2, 6, 'Midsommar',
   'Glad midsommar allihop!'),
  (16, 5, grail_stamp(1996, 6, 22, 11, 0), -1, 6, 7, 'Re: Midsommar',
   'Detsamma, Æsa.'),
  (17, 6, grail_stamp(1997, 2, 14, 7, 45), -1, -2, 8, 'Snø',
   'Mye snø i Bergen i dag.'),
  (18, 7, grail_stamp(1997, 5, 7, 16, 30), -1, -2, -1, 'New uploads',
   'See the Utilities library for this week''s new files.');

INSERT INTO libraries (id, conference_id, writable, name, path) VALUES
  (1, 1, 0, 'Utilities', 'C:\VURUD\FILES\UTIL'),
  (2, 1, 1, 'Uploads', 'C:\VURUD\FILES\UPLOAD'),
  (3, 2, 0, 'Source code', 'C:\VURUD\FILES\SOURCE'),
  (4, 3, 1, 'Bilder', 'C:\VURUD\FILES\BILDER'),
  (5, 5, 0, 'Empty library', 'C:\VURUD\FILES\EMPTY');

INSERT INTO files (id, library_id, downloads, uploader_id, uploaded, size, name, description) VALUES
  (1, 1, 112, -1, grail_stamp(1994, 9, 3, 10, 0), 123456, 'PKZ204G.EXE', 'Archiver, the one everybody uses'),
  (2, 1, 37, 1, grail_stamp(1995, 2, 28, 14, 0), 45210, 'QEDIT.ZIP', 'Small text editor'),
  (3, 1, 5, 2, grail_stamp(1996, 1, 20, 9, 0), 8801, 'DDESPY.ZIP', '???'),
  (4, 1, 0, 2, grail_stamp(1996, 2, 5, 9, 0), 1500, 'NOTES.TXT', '??? uploader forgot'),
  (5, 1, 9, 3, grail_stamp(1996, 2, 11, 9, 0), 99000, 'TOOLS.ZIP', '?? two marks only'),
  (6, 2, 2, 12, grail_stamp(1996, 12, 24, 18, 0), 250000, 'JULKORT.ZIP', 'Christmas cards'),
  (7, 2, 1, 4, grail_stamp(1997, 3, 17, 12, 0), 4096, 'IRISH.TXT', 'Songs'),
  (8, 3, 44, 5, grail_stamp(1995, 6, 1, 8, 0), 65536, 'OWLDEMO.ZIP', 'OWL 2 examples'),
  (9, 3, 3, 4, grail_stamp(1996, 8, 8, 8, 8), 3210, 'DDECLI.C', 'A DDE client in C'),
  (10, 3, 1, 12, grail_stamp(1997, 1, 2, 13, 0), 777, 'AVERYLONGFILENAME.TXT', 'A name longer than twelve characters'),
  (11, 4, 15, 6, grail_stamp(1996, 6, 23, 10, 0), 180000, 'MIDSOMAR.GIF', 'Dans kring stången'),
  (12, 4, 8, 7, grail_stamp(1997, 2, 15, 11, 0), 92000, 'SNO.GIF', '');

INSERT INTO mail (id, to_id, from_id, sent, received, subject, body) VALUES
  (1, 2, 1, grail_stamp(1996, 3, 12, 10, 0), grail_stamp(1996, 3, 12, 12, 30), 'Meeting',
   'Shall we meet on Friday?' || char(10)),
  (2, 1, 2, grail_stamp(1996, 3, 13, 8, 0), grail_stamp(1996, 3, 13, 9, 0), 'Re: Meeting',
   'Friday is fine. Divu-Lena'),
  (3, 1, 5, grail_stamp(1996, 5, 2, 20, 0), grail_stamp(1996, 5, 3, 7, 0), 'Hej',
   'Hej Östen, läget?' || char(10)),
  (4, 12, 3, grail_stamp(1997, 1, 15, 11, 0), grail_stamp(1997, 1, 16, 11, 0), 'Files',
   'Thanks for the cards.'),
  (5, 6, 7, grail_stamp(1997, 4, 30, 22, 0), grail_stamp(1997, 5, 1, 8, 0), 'Valborg',
   'Trevlig valborg!' || char(10));
